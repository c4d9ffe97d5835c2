/*
 * Handles the version text that guards an update: reads it from a record, puts another in its
 * place, and recognises the failures that mean the record changed meanwhile. versionConflict sorts
 * a failure by its type, status and code, while RecordChanged carries the reloaded version
 * together with a text chosen by collection. Nothing is kept between calls except the table of
 * texts, which is built on first use and then only read.
 */
#include "state/record_version.h"

#include "api/api_exception.h"
#include "i18n/i18n.h"
#include "state/json_values.h"

#include <QHash>
#include <QJsonObject>

QString recordVersion(const RecordJson& raw)
{
    return json::str(raw.value(QLatin1String("updatedAt")));
}

RecordJson withVersion(const RecordJson& raw, const QString& version)
{
    QJsonObject object = raw.object();
    // Insert overwrites a version already there and adds one where there was none; returning the
    // object then serialises it to compact text again.
    object.insert(QStringLiteral("updatedAt"), version);
    return object;
}

bool versionConflict(const std::exception_ptr& failure)
{
    // Rethrowing a null exception_ptr is undefined, so the absence of a failure is answered before
    // the try.
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const RecordChanged&) {
        // A conflict already turned into RecordChanged still counts as one.
        return true;
    } catch (const ApiException& error) {
        // Any other 409 names its own reason (a number already used, a payment's own entry), and a
        // codeless one may too: the service's text stays.
        const QString code = error.code().value_or(QString());
        const bool named = code == QLatin1String("VERSION_CHANGED") || code == QLatin1String("CONFLICT");
        // A 412 without a code is a conflict, a 409 without one is not. With a code, either status
        // needs one of the two names.
        return (error.status() == 412 && (named || code.isEmpty())) || (error.status() == 409 && named);
    } catch (...) {
        return false;
    }
}

RecordChanged::RecordChanged(const QString& collection, QString version)
    : StateError(textFor(collection)), version_(std::move(version))
{}

QString RecordChanged::textFor(const QString& collection)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("/bills"),
         trKey(QStringLiteral(
             "This bill was changed on another device. Your changes are kept here; check it and save again."))},
        {QStringLiteral("/estimates"),
         trKey(QStringLiteral(
             "This estimate was changed on another device. Your changes are kept here; check it and save again."))},
        {QStringLiteral("/customers"),
         trKey(QStringLiteral(
             "This customer was changed on another device. Your changes are kept here; check it and save again."))},
        {QStringLiteral("/suppliers"),
         trKey(QStringLiteral(
             "This supplier was changed on another device. Your changes are kept here; check it and save again."))},
        {QStringLiteral("/products"),
         trKey(QStringLiteral(
             "This product was changed on another device. Your changes are kept here; check it and save again."))},
        {QStringLiteral("/transactions"),
         trKey(QStringLiteral(
             "This transaction was changed on another device. Your changes are kept here; check it and save again."))},
        {QStringLiteral("/payments"),
         trKey(QStringLiteral(
             "This payment was changed on another device. Your changes are kept here; check it and save again."))},
        {QStringLiteral("/reminders"),
         trKey(QStringLiteral(
             "This reminder was changed on another device. Your changes are kept here; check it and save again."))},
    };
    return texts.value(collection,
                       trKey(QStringLiteral("This record was changed on another device. Your changes are kept "
                                            "here; check it and save again.")));
}
