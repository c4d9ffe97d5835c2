#include "state/tx_meta_fields.h"

#include "state/json_values.h"
#include "state/record_view.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>

namespace {

bool present(const QJsonValue& value)
{
    return !value.isUndefined() && !value.isNull();
}

// The wire forms of txPaymentModes(), in the same order.
constexpr std::array<QLatin1StringView, 6> wireModes{QLatin1StringView("cash"),          QLatin1StringView("upi"),
                                                     QLatin1StringView("bank_transfer"), QLatin1StringView("cheque"),
                                                     QLatin1StringView("card"),          QLatin1StringView("other")};
constexpr quint8 otherMode = 5;

// The wire forms of the categories other than "simple", in the order of TxCategory after it.
constexpr std::array<QLatin1StringView, 2> categoriesBeyondSimple{QLatin1StringView("gst"),
                                                                  QLatin1StringView("itemized")};

QString elementText(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return json::str(value);
}

TxLine readLine(const RecordView& item)
{
    TxLine line;
    const QJsonValue product = item.value(QLatin1StringView("product"));
    if (product.isObject())
        line.productId = json::str(product.toObject().value(QStringLiteral("_id")));
    else if (present(product))
        line.productId = json::str(product);
    line.name = item.text("name");
    line.quantity = item.number("quantity");
    line.rate = item.number("rate");
    if (item.has("unit"))
        line.unit = item.text("unit");
    line.gstRate = item.number("gstRate");
    return line;
}

}  // namespace

const QStringList& txPaymentModes()
{
    static const QStringList modes{QStringLiteral("Cash"),   QStringLiteral("UPI"),  QStringLiteral("Bank Transfer"),
                                   QStringLiteral("Cheque"), QStringLiteral("Card"), QStringLiteral("Other")};
    return modes;
}

TxFields TxFields::read(const RecordView& record)
{
    TxFields fields;
    // Matched exactly against the wire forms: "UPI" in upper case is not "upi".
    // One lookup for the usual known mode; an unknown one reads as "Other", a missing one as the first.
    if (const qsizetype known = record.whichText("paymentMode", wireModes); known >= 0)
        fields.mode = quint8(known);
    else if (record.has("paymentMode"))
        fields.mode = otherMode;
    switch (record.whichText("category", categoriesBeyondSimple)) {
    case 0: fields.category = TxCategory::gst; break;
    case 1: fields.category = TxCategory::itemized; break;
    default: break;
    }
    // A subtotal that is there and not 0 needs no second lookup to say so.
    fields.subtotal = record.number("subtotal");
    fields.hasSubtotal = fields.subtotal != 0 || record.has("subtotal");

    Extras extras;
    extras.referenceNo = record.text("referenceNo");
    extras.gstRate = record.number("gstRate");
    extras.discount = record.number("discountAmount");
    for (const RecordView& item : record.objectsIn("lineItems"))
        extras.lines.append(readLine(item));
    // Nearly always an empty list: its elements' Qt form is made only when it has any.
    if (record.isList("attachments") && !record.list("attachments", false).isEmpty()) {
        for (const QJsonValue& item : record.value(QLatin1StringView("attachments")).toArray())
            extras.attachments.append(elementText(item));
    }
    if (!extras.referenceNo.isEmpty() || extras.gstRate != 0 || extras.discount != 0 || !extras.lines.isEmpty() ||
        !extras.attachments.isEmpty())
        fields.extras = std::make_shared<const Extras>(std::move(extras));
    return fields;
}

const QString& TxFields::referenceNo() const
{
    static const QString none;
    return extras ? extras->referenceNo : none;
}

const QList<TxLine>& TxFields::lines() const
{
    static const QList<TxLine> none;
    return extras ? extras->lines : none;
}

EntryJson::EntryJson(const QJsonObject& object) : RecordJson(object), fields_(TxFields::read(RecordView(object))) {}

EntryJson::EntryJson(const RecordJson& json) : RecordJson(json), fields_(TxFields::read(RecordView(json.object()))) {}

EntryJson::EntryJson(RecordJson json, TxFields fields) : RecordJson(std::move(json)), fields_(std::move(fields)) {}
