#pragma once

#include "core/latest_load.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class AppCard;

namespace account {

struct LegalSection {
    double order = 0;
    QString title;
    QString body;
};

// A published document as the service answers it.
struct LegalDocument {
    std::optional<QDate> effectiveDate;  // none when the value does not read as a date-time
    QList<LegalSection> sections;  // ascending by order
};

LegalDocument parseLegalDocument(const QJsonValue& data);
// "/legal/privacy_policy" or "/legal/terms_of_service".
QString legalPath(bool privacyPolicy);
// Day and month without leading zeros, four-digit year: 5/3/2025.
QString legalDateText(const QDate& date);

}  // namespace account

// Fetches one published document when first shown and shows it, a spinner while it loads, or
// the failure with "Retry". Rebuilding it sends nothing.
class PublishedLegalContent : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, failed, loaded };

    explicit PublishedLegalContent(bool privacyPolicy, QWidget* parent = nullptr);

    bool privacyPolicy() const { return privacy_; }
    State state() const { return state_; }
    // Starts a new request (what "Retry" does).
    void reload();

signals:
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clear();
    void showLoading();
    void showFailure(const QString& error);
    void showDocument(const account::LegalDocument& document);
    static QCoro::Task<> fetch(UiGuard<PublishedLegalContent> view, bool privacy, quint64 generation);

    bool privacy_;
    bool started_ = false;
    LatestLoad loads_;
    State state_ = State::loading;
    QVBoxLayout* layout_;
};

// The legal section's page: a header with the switch between the two documents and a card
// with the chosen one; every switch fetches the chosen document again.
class LegalDocumentsView : public QWidget {
    Q_OBJECT
public:
    explicit LegalDocumentsView(QWidget* parent = nullptr);

    bool showsPrivacyPolicy() const { return privacy_; }
    PublishedLegalContent* content() const { return content_; }
    void choose(bool privacyPolicy);

private:
    bool privacy_ = true;
    AppCard* card_;
    QPointer<PublishedLegalContent> content_;
};
