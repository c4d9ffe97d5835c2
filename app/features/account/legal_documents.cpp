/*
 * Fetches the published legal documents, parses them and shows them with a loading and a failure
 * state. reload() takes a new load number, shows the spinner and starts fetch() detached; when the
 * answer arrives, fetch() drops it if the view is gone or a newer load has begun, and otherwise
 * shows the document or the failure. The three show methods share one layout: each empties it,
 * sets the state, fills it and then emits stateChanged. The page creates a new content widget for
 * every switch of document, so each one begins with its own request.
 */
#include "features/account/legal_documents.h"

#include "api/api_client.h"
#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/account/account.h"
#include "features/account/progress_spinner.h"
#include "i18n/i18n.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/fields/field_style.h"
#include "ui/page_header.h"
#include "ui/segmented_tabs.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace account {

namespace {

// A title or body: text, or texts by language code of which "en" is used.
QString localisedText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return value.toObject().value(QStringLiteral("en")).toString();
    // Any other kind of value gives an empty text, as does an object without "en".
    return {};
}

std::optional<QDate> effectiveDateOf(const QJsonValue& value)
{
    // Null, an object or a missing value leaves this empty, which does not parse, so the document
    // is shown without a date.
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isDouble())
        text = QString::number(value.toDouble());
    QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // The date as written, or in UTC when a zone is given; never the local date.
    if (parsed.timeSpec() == Qt::LocalTime)
        return parsed.date();
    // "2025-03-05T23:30:00-05:00" is 04:30 UTC on the next day and gives 6 March, while the same
    // text without the offset returned 5 March above.
    return parsed.toUTC().date();
}

}  // namespace

LegalDocument parseLegalDocument(const QJsonValue& data)
{
    // toObject() yields an empty object for anything that is not one, so an answer of the wrong
    // shape becomes a document with no date and no sections, not an error.
    const QJsonObject document = data.toObject().value(QStringLiteral("document")).toObject();
    LegalDocument result;
    result.effectiveDate = effectiveDateOf(document.value(QStringLiteral("effectiveDate")));
    for (const QJsonValue& item : document.value(QStringLiteral("sections")).toArray()) {
        const QJsonObject section = item.toObject();
        // A missing or non-numeric order counts as 0 and so sorts ahead of the positive ones.
        result.sections.append({section.value(QStringLiteral("order")).toDouble(0),
                                localisedText(section.value(QStringLiteral("title"))),
                                localisedText(section.value(QStringLiteral("body")))});
    }
    // Stable, so sections with equal order keep the sequence they arrived in: orders 2, 1, 1
    // become 1, 1, 2 with the two 1s unswapped.
    std::stable_sort(result.sections.begin(), result.sections.end(),
                     [](const LegalSection& a, const LegalSection& b) { return a.order < b.order; });
    return result;
}

QString legalPath(bool privacyPolicy)
{
    return privacyPolicy ? QStringLiteral("/legal/privacy_policy") : QStringLiteral("/legal/terms_of_service");
}

QString legalDateText(const QDate& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

}  // namespace account

namespace {

// Used for the published bodies too: the plain format is set before the text, so markup in it is
// shown as characters.
QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    applyTextStyle(label, style);
    label->setText(text);
    return label;
}

}  // namespace

PublishedLegalContent::PublishedLegalContent(bool privacyPolicy, QWidget* parent)
    : QWidget(parent), privacy_(privacyPolicy), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Only the spinner is put up here; the request waits for the first show event, so a view that
    // is never shown sends nothing unless reload() is called.
    showLoading();
}

void PublishedLegalContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!started_) {
        started_ = true;
        reload();
    }
}

void PublishedLegalContent::reload()
{
    // Set here as well as in showEvent, so that a reload() before the first show is not followed
    // by a second request when the view appears.
    started_ = true;
    const quint64 generation = loads_.start();
    showLoading();
    runDetached(fetch(this, privacy_, generation), QStringLiteral("legal document"));
}

// Static and given a guard because the coroutine can resume after the widget is destroyed. What it
// needs before the check, the document choice and the load number, is passed by value.
QCoro::Task<> PublishedLegalContent::fetch(UiGuard<PublishedLegalContent> view, bool privacy, quint64 generation)
{
    std::optional<QJsonValue> data;
    QString error;
    try {
        data = co_await ApiClient::instance().get(account::legalPath(privacy));
    } catch (const std::exception& e) {
        // Kept as text instead of being shown at once, so that a failure passes the same
        // newest-load check as an answer.
        error = failureText(e);
    }
    // Only the newest request of a view still shown.
    if (!LatestLoad::wins(view, &PublishedLegalContent::loads_, generation))
        co_return;
    // Whether data was set decides the outcome, so a failure with an empty message still counts as
    // one.
    if (data)
        view->showDocument(account::parseLegalDocument(*data));
    else
        view->showFailure(error);
}

void PublishedLegalContent::clear()
{
    while (QLayoutItem* item = layout_->takeAt(0)) {
        // Spacings and the stretch have no widget, and deleting their item is enough. Widgets are
        // deleted later because the Retry button's own handler gets here through reload().
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

void PublishedLegalContent::showLoading()
{
    clear();
    state_ = State::loading;
    auto* spinner = new account::ProgressSpinner(this);
    layout_->addSpacing(AppSpacing::s24);
    layout_->addWidget(spinner, 0, Qt::AlignCenter);
    layout_->addSpacing(AppSpacing::s24);
    // Emitted last, when the state and the widgets already agree. The emission during construction
    // reaches nobody, as nothing can be connected yet.
    emit stateChanged();
}

void PublishedLegalContent::showFailure(const QString& error)
{
    clear();
    state_ = State::failed;
    auto* line = plainLabel({}, AppText::body(), this);
    line->setObjectName(QStringLiteral("legalFailure"));
    // The reason is a failure's English text: translated like every other message.
    retranslate(line, [line, error] {
        line->setText(trText(QStringLiteral("Could not load the published document: %1")).arg(trText(error)));
    });
    layout_->addWidget(line);
    layout_->addSpacing(AppSpacing::s12);
    auto* retry = new AppButton(u"Retry", AppButtonVariant::secondary, AppButtonSize::md, this);
    retry->setObjectName(QStringLiteral("legalRetry"));
    retry->setOnPressed([this] { reload(); });
    layout_->addWidget(retry, 0, Qt::AlignLeft);
    emit stateChanged();
}

void PublishedLegalContent::showDocument(const account::LegalDocument& document)
{
    clear();
    state_ = State::loaded;
    if (document.effectiveDate) {
        auto* line = plainLabel({}, AppText::caption(), this);
        line->setObjectName(QStringLiteral("legalEffective"));
        // Formatted once and captured by value; after a language change only the words around the
        // date are translated again.
        const QString date = account::legalDateText(*document.effectiveDate);
        retranslate(line, [line, date] { line->setText(trText(QStringLiteral("Effective from %1")).arg(date)); });
        layout_->addWidget(line);
        layout_->addSpacing(AppSpacing::s20);
    }
    // Still counts as loaded: the loop below adds nothing, and this line stands in for the
    // sections.
    if (document.sections.isEmpty()) {
        auto* empty = new Tr(u"No published sections are available.", AppText::body(), this);
        empty->setObjectName(QStringLiteral("legalEmpty"));
        layout_->addWidget(empty);
    }
    for (const account::LegalSection& section : document.sections) {
        auto* title = new Tr(UiText::asIs(section.title), AppText::panelTitle(), this);
        title->setObjectName(QStringLiteral("legalSectionTitle"));
        title->setWordWrap(true);
        layout_->addWidget(title);
        layout_->addSpacing(AppSpacing::s8);
        auto* body = plainLabel(section.body, AppText::body(), this);
        body->setObjectName(QStringLiteral("legalSectionBody"));
        body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        layout_->addWidget(body);
        layout_->addSpacing(AppSpacing::s24);
    }
    // Takes up the spare height, so short documents stay packed at the top.
    layout_->addStretch(1);
    emit stateChanged();
}

QWidget* legalDocumentsPage(QWidget* parent)
{
    return new LegalDocumentsView(parent);
}

LegalDocumentsView::LegalDocumentsView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::s16);

    auto* header = new PageHeader(u"Legal documents", this);
    header->setSubtitle(u"Published Privacy Policy and Terms of Service");
    // The value true stands for the Privacy Policy. The initial tab, the default of privacy_ and
    // the first content widget must all name the same document.
    auto* tabs = new SegmentedTabs<bool>({{true, u"Privacy Policy"}, {false, u"Terms of Service"}}, true,
                                         [this](bool privacy) { choose(privacy); });
    tabs->setObjectName(QStringLiteral("legalTabs"));
    header->setActions({tabs});
    layout->addWidget(header);

    content_ = new PublishedLegalContent(true);
    card_ = new AppCard(content_, QMargins(AppSpacing::s20, AppSpacing::s20, AppSpacing::s20, AppSpacing::s20), this);
    card_->setColor(AppColors::white);
    card_->setBorderColor(AppColors::border);
    layout->addWidget(card_);
    layout->addStretch(1);
}

void LegalDocumentsView::choose(bool privacyPolicy)
{
    // Choosing the current document again sends no request. Since privacy_ is updated before the
    // tabs, this also ends the call if they report the new value back.
    if (privacyPolicy == privacy_)
        return;
    privacy_ = privacyPolicy;
    // choose() can be called without a click on the tabs, so they are brought in line here.
    if (auto* tabs = findChild<SegmentedTabs<bool>*>(QStringLiteral("legalTabs")))
        tabs->setValue(privacyPolicy);
    // A new widget, not a reload of the old one: it has its own load counter, and a late answer
    // for the previous document can only reach the previous widget.
    content_ = new PublishedLegalContent(privacyPolicy);
    card_->setChild(content_);
}
