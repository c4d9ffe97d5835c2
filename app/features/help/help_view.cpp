/*
 * Builds the help page and connects its parts. The constructor lays out the widgets, wires the
 * search field to the FAQ list and, as its last step, starts loading the FAQs. The load runs as a
 * detached coroutine that holds only a guard on the page, and ends in either the error notice or
 * the FAQ list. Presses on the contact cards go through contact(), which opens the contact dialog
 * or, like both "Raise a Ticket" buttons, the ticket sheet.
 */
#include "features/help/help_view.h"

#include "api/api_client.h"
#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/help/contact_cards.h"
#include "features/help/faq_list.h"
#include "features/help/help.h"
#include "features/help/ticket_list.h"
#include "i18n/i18n.h"
#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/fields/app_search_field.h"
#include "ui/focus_rule.h"
#include "ui/inline_notice.h"
#include "ui/page_header.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

namespace {

// The support contacts are settings of the build (help.cmake).
const QString kSupportPhone = QStringLiteral(MINTORA_SUPPORT_PHONE);
const QString kSupportEmail = QStringLiteral(MINTORA_SUPPORT_EMAIL);

// One contact card together with what its dialog shows. The card's subtitle serves twice: it is
// the line on the card and the value handed to the dialog.
struct Contact {
    help::ContactCard::Content card;
    QString dialogTitle;  // empty: the card raises a ticket
    QString description;
};

// The order here is the order on the page, and a card's position is what contact() gets to look
// its entry up again.
std::array<Contact, 4> contacts()
{
    return {{
        {{AppIcon("chat", IconStyle::outlined), AppColors::success, trKey(QStringLiteral("WhatsApp")), kSupportPhone,
          true},
         trKey(QStringLiteral("WhatsApp support")),
         trKey(QStringLiteral("Message us on WhatsApp."))},
        {{AppIcon("phone"), AppColors::info, trKey(QStringLiteral("Call Us")), kSupportPhone, true},
         trKey(QStringLiteral("Call support")),
         trKey(QStringLiteral("Call us during business hours."))},
        {{AppIcon("mail", IconStyle::outlined), AppColors::warning, trKey(QStringLiteral("Email")), kSupportEmail,
          true},
         trKey(QStringLiteral("Email support")),
         trKey(QStringLiteral("Write to us any time."))},
        {{AppIcon("confirmation_number", IconStyle::outlined), AppColors::brand,
          trKey(QStringLiteral("Raise a Ticket")), trKey(QStringLiteral("We respond within 24 hours")), false},
         {},
         {}},
    }};
}

}  // namespace

AccountHelpView::AccountHelpView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("section-help"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s20);

    error_ = new InlineNotice(UiText(), BadgeTone::danger, this);
    error_->setObjectName(QStringLiteral("faqError"));
    // Stays hidden until a load fails; being first in the column, it then appears above the
    // header.
    error_->hide();
    column->addWidget(error_);

    auto* header = new PageHeader(u"How can we help?", this);
    header->setSubtitle(u"Find answers, guides, and support");
    auto* raise = new AppButton(u"Raise a Ticket", AppButtonVariant::primary, AppButtonSize::md);
    raise->setObjectName(QStringLiteral("helpRaiseTicket"));
    raise->setIcon(AppIcon("confirmation_number", IconStyle::outlined));
    raise->setOnPressed([this] { raiseTicket(); });
    header->setActions({raise});
    column->addWidget(header);

    // Each card (width − 3 gaps) / 4: all four always share one line.
    auto* cards = new QHBoxLayout;
    cards->setSpacing(AppSpacing::s14);
    const auto all = contacts();
    for (int i = 0; i < int(all.size()); ++i) {
        auto* card = new help::ContactCard(all[size_t(i)].card, this);
        card->setObjectName(QStringLiteral("contactCard"));
        // Captures the position, not the entry, because the array is a local of the constructor
        // and is gone by the time a card is pressed.
        card->setOnTap([this, i] { contact(i); });
        cards->addWidget(card, 1);
        cards_.append(card);
    }
    column->addLayout(cards);

    auto* panels = new QHBoxLayout;
    panels->setSpacing(AppSpacing::s20);
    faqs_ = new help::FaqList;
    faqs_->setObjectName(QStringLiteral("faqList"));
    auto* faqPanel = new AppPanel(u"Frequently Asked Questions", faqs_, this);
    search_ = new AppSearchField;
    search_->setObjectName(QStringLiteral("faqSearch"));
    search_->setWidth(240);
    search_->setHint(u"Search FAQs");
    // The list filters on each change of the text. It keeps the text itself, so a search typed
    // before the FAQs arrive still applies to them.
    connect(search_, &AppSearchField::changed, faqs_, &help::FaqList::setSearch);
    // The questions are reached right after the search above them, before "Still need help?".
    connect(faqs_, &help::FaqList::rebuilt, this, [this] { focus_rule::chainInOrder({search_, faqs_}); });
    faqPanel->setTrailing(search_);
    // The stretches 3 and 2 share out the row's width, about three fifths to the FAQs. Aligning to
    // the top lets each panel keep its own height when an answer opens.
    panels->addWidget(faqPanel, 3, Qt::AlignTop);

    auto* still = new QWidget;
    auto* stillColumn = new QVBoxLayout(still);
    stillColumn->setContentsMargins(0, 0, 0, 0);
    stillColumn->setSpacing(AppSpacing::s16);
    auto* stillText =
        new Tr(u"Send us the details of your issue and our team will get back to you on your registered mobile number.",
               AppText::body(), still);
    stillText->setWordWrap(true);
    stillColumn->addWidget(stillText);
    auto* stillRaise = new AppButton(u"Raise a Ticket", AppButtonVariant::primary, AppButtonSize::md, still);
    stillRaise->setObjectName(QStringLiteral("stillRaiseTicket"));
    stillRaise->setIcon(AppIcon("edit_note"));
    stillRaise->setFullWidth(true);
    stillRaise->setOnPressed([this] { raiseTicket(); });
    stillColumn->addWidget(stillRaise);
    auto* stillPanel = new AppPanel(u"Still need help?", still, this);
    stillPanel->setSubtitle(u"We respond within 24 hours");
    panels->addWidget(stillPanel, 2, Qt::AlignTop);
    column->addLayout(panels);

    tickets_ = new help::TicketList(this);
    column->addWidget(tickets_);
    column->addStretch(1);

    // Has to come last: the coroutine runs at once up to its first suspension, and it uses error_
    // and faqs_.
    runDetached(loadFaqs(this), QStringLiteral("FAQs"));
}

// Static, with a guard in place of `this`, because the page can be destroyed while the request is
// under way.
QCoro::Task<> AccountHelpView::loadFaqs(UiGuard<AccountHelpView> view)
{
    QList<help::Faq> faqs;
    std::optional<QString> error;
    try {
        const QJsonValue data = co_await ApiClient::instance().get(QStringLiteral("/faq"));
        // Parsing sits inside the try as well, so an answer of the wrong shape ends in the same
        // notice as a failed request.
        faqs = help::parseFaqs(data, I18n::instance().code());
    } catch (const std::exception& failure) {
        error = failureText(failure);
    }
    // Nothing of the page may be touched before this check, since the wait above may have outlived
    // it.
    if (!view)
        co_return;
    // Cleared before the branch, so that a failure ends the loading state too.
    view->loadingFaqs_ = false;
    if (error) {
        // The list keeps what it showed.
        view->error_->setMessage(UiText(*error));
        view->error_->show();
        co_return;
    }
    view->error_->hide();
    view->faqs_->setFaqs(std::move(faqs));
}

void AccountHelpView::contact(int card)
{
    // A copy, since contacts() returns a temporary array that is gone after this statement.
    const Contact chosen = contacts()[size_t(card)];
    // Only the ticket card has an empty dialog title; for the others the title doubles as the
    // dialog's heading.
    if (chosen.dialogTitle.isEmpty()) {
        raiseTicket();
        return;
    }
    runDetached(
        help::showContactDialog(this, {chosen.dialogTitle, chosen.card.icon, chosen.card.subtitle, chosen.description}),
        QStringLiteral("contact dialog"));
}

void AccountHelpView::raiseTicket()
{
    runDetached(showTicketSheet(this), QStringLiteral("ticket sheet"));
}

QWidget* accountHelpView(QWidget* parent)
{
    return new AccountHelpView(parent);
}
