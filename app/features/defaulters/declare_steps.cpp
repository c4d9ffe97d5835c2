// The three pages of the declaration sheet and how each follows the draft.
#include "features/defaulters/declare_sheet.h"

#include "features/defaulters/defaulters.h"
#include "features/defaulters/mark_row.h"
#include "features/defaulters/report_banner.h"
#include "features/defaulters/severity_picker.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/party_store.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_icon_button.h"
#include "ui/app_panel.h"
#include "ui/avatar_initials.h"
#include "ui/detail_row.h"
#include "ui/empty_state.h"
#include "ui/fields/app_search_field.h"
#include "ui/focus_rule.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/field_style.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/glyph.h"
#include "ui/form_grid.h"
#include "ui/money_text.h"
#include "ui/overlay_chrome.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace defaulters {
namespace {

// Shared by the customer rows and the card of the details page, so an avatar has the same size on
// both.
constexpr int kAvatar = 36;
constexpr int kReviewLabelWidth = 150;

// A column of `owner` without margins.
QVBoxLayout* flatColumn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Takes out whitespace anywhere in the text, not just at the ends: "98765 43210" becomes
// "9876543210".
QString withoutBlanks(const QString& text)
{
    QString out = text;
    out.remove(QRegularExpression(QStringLiteral("\\s")));
    return out;
}

// An empty or blank search matches every customer. A name matches on any part of it, whatever the
// case, with its inner blanks counting. A phone number is compared with the blanks removed on both
// sides, so "765 43" finds "98765 43210"; other signs, such as a hyphen, still have to agree.
bool customerMatches(const Party& party, const QString& search)
{
    const QString q = search.trimmed().toLower();
    if (q.isEmpty() || party.name.toLower().contains(q))
        return true;
    return withoutBlanks(party.phone).contains(withoutBlanks(q));
}

void clearColumn(QVBoxLayout* column)
{
    // takeAt hands the item over to the caller, so each one is deleted here, and it returns null
    // once the column is empty, which ends the loop. The widget is not owned by its item and needs
    // its own deletion.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the Tab order at once, not when the deletion comes round.
            widget->hide();
            // Deleted later because the widget may be in the middle of its own press: Remove on an
            // evidence row changes the draft, which refreshes the page and clears the very row
            // whose button is still running.
            widget->deleteLater();
        }
        delete item;
    }
}

// A customer of the first step: avatar, name over phone, balance over its caption.
QWidget* customerContent(const Party& party, double balance)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s12);
    row->addWidget(new AvatarInitials(party.name, kAvatar), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(AppSpacing::s2);
    QLabel* name = plainTextLabel({}, AppText::bodyStrong());
    name->setText(party.name);
    QLabel* phone = plainTextLabel({}, AppText::caption());
    phone->setText(party.phone);
    names->addWidget(name);
    names->addWidget(phone);
    row->addLayout(names, 1);
    auto* money = new QVBoxLayout;
    money->setSpacing(AppSpacing::s2);
    money->addWidget(new MoneyText(balance, MoneyTextOptions{.colorBySign = true}), 0, Qt::AlignRight);
    // Only a balance above zero is a debt to the user: 250 reads "Owes you", while 0 and -40 both
    // read "Balance".
    auto* caption = new Tr(balance > 0 ? UiText(u"Owes you") : UiText(u"Balance"), AppText::caption());
    caption->setObjectName(QStringLiteral("declareBalanceCaption"));
    money->addWidget(caption, 0, Qt::AlignRight);
    row->addLayout(money);
    return content;
}

// The row knows nothing of the draft or of its own position; what Remove does comes in with
// onRemove.
QWidget* evidenceRow(const QString& fileName, std::function<void()> onRemove)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("evidenceRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(AppSpacing::s10);
    line->addWidget(new Glyph(AppIcon("image", IconStyle::outlined), 18, AppColors::muted), 0, Qt::AlignVCenter);
    QLabel* name = plainTextLabel({}, AppText::body());
    name->setText(fileName);
    line->addWidget(name, 1);
    auto* remove = new AppIconButton(AppIcon("close"), 28);
    remove->setObjectName(QStringLiteral("evidenceRemove"));
    remove->setTooltip(u"Remove");
    remove->setOnPressed(std::move(onRemove));
    line->addWidget(remove);
    return row;
}

}  // namespace

// Builds the frame of the first page with an empty list. The rows, the choice between list and "No
// customers found", and the notice's text are left to refreshCustomers, which the constructor's
// refresh() runs once all pages exist.
QWidget* DeclareSheetBody::buildCustomerStep()
{
    auto* page = new QWidget;
    QVBoxLayout* column = flatColumn(page, AppSpacing::s14);

    auto* inner = new QWidget;
    QVBoxLayout* innerColumn = flatColumn(inner, AppSpacing::s12);
    search_ = new AppSearchField;
    search_->setObjectName(QStringLiteral("declareSearch"));
    // The text takes the long way round: field to draft, changed signal, refresh(), and only then
    // the list is filtered by the draft's search text.
    connect(search_, &AppSearchField::changed, this, [this](const QString& text) { draft_->setSearchText(text); });
    innerColumn->addWidget(search_);
    auto* list = new QWidget;
    customerColumn_ = new QVBoxLayout(list);
    customerColumn_->setContentsMargins(0, 0, 0, 0);
    customerColumn_->setSpacing(0);
    customerBox_ = new AppCard(list, QMargins(0, 0, 0, 0));
    innerColumn->addWidget(customerBox_);
    auto* empty = new EmptyState(u"No customers found", AppIcon("person_search"));
    empty->setMessage(u"Try a different name or number.");
    noMatches_ = new AppCard(empty);
    noMatches_->setObjectName(QStringLiteral("declareNoMatches"));
    innerColumn->addWidget(noMatches_);
    auto* section = new FormSection(u"Select customer", inner);
    section->setSubtitle(u"Search by name or phone number.");
    column->addWidget(section);

    // Made without a message, because the text depends on the chosen customer and the report found
    // for that customer.
    activeNotice_ = new ReportBanner(AppIcon("info", IconStyle::outlined), BadgeTone::warning,
                                     QStringLiteral("Active report already exists"), QString());
    activeNotice_->setObjectName(QStringLiteral("declareActiveNotice"));
    column->addWidget(activeNotice_);
    column->addStretch(1);
    search_->setHint(u"Search by name or phone");
    return page;
}

// Runs at every change of the draft, also for typing on other pages. It works out which customers
// match, rebuilds the rows only if that result differs from what is shown, then sets the marks,
// the visible box and the notice each time.
void DeclareSheetBody::refreshCustomers()
{
    const DemoStore& store = *draft_->store();
    QList<PartyPtr> matches;
    QStringList shown;
    for (const PartyPtr& party : store.parties()) {
        if (party->kind != PartyKind::customer || !customerMatches(*party, draft_->searchText()))
            continue;
        matches.append(party);
        // One text per row, holding what the row displays. The id keeps two customers with equal
        // name, phone and balance apart, which matters because each row picks by id.
        shown.append(party->id + u'\n' + party->name + u'\n' + party->phone + u'\n' +
                     QString::number(store.balanceFor(party->id)));
    }
    // The same rows stay when only the choice changed: the row just chosen keeps the keyboard.
    if (shown != customersShown_) {
        customersShown_ = shown;
        clearColumn(customerColumn_);
        customerRows_.clear();
        for (const PartyPtr& party : matches) {
            // A divider goes in front of each row but the first, so three customers get two
            // dividers.
            if (!customerRows_.isEmpty())
                customerColumn_->addWidget(overlay_chrome::divider());
            // The id is copied into the callback, since the loop's party reference ends long
            // before the row is pressed.
            auto* row = new MarkRow(MarkRow::Mark::radio, customerContent(*party, store.balanceFor(party->id)),
                                    [draft = draft_, id = party->id] { draft->pick(id); });
            row->setObjectName(QStringLiteral("declareCustomer.") + party->id);
            customerColumn_->addWidget(row);
            customerRows_.append(row);
        }
        // Rows made now would come last in the Tab order: they follow the search, as they stand.
        focus_rule::keepInPlace(customerColumn_->parentWidget());
    }
    // Row i belongs to matches[i] even when the rows were kept: equal texts, ids included, mean
    // the same customers in the same order. The cast holds because only MarkRow objects are put in
    // customerRows_. With no customer chosen, the empty optional equals no id and no row is
    // marked.
    for (int i = 0; i < customerRows_.size(); ++i)
        static_cast<MarkRow*>(customerRows_[i])->setMarked(draft_->partyId() == matches[i]->id);
    // Exactly one of the two is visible: the list when at least one row exists, otherwise the
    // empty state.
    customerBox_->setVisible(!customerRows_.isEmpty());
    noMatches_->setVisible(customerRows_.isEmpty());

    DefaulterPtr active;
    if (draft_->partyId()) {
        // The first active report in the store's order is enough. With two active ones the notice
        // names the amount of the first, and reports with another status are passed over. The
        // notice informs and does not stop the step.
        for (const DefaulterPtr& report : store.defaulters()) {
            if (report->partyId == *draft_->partyId() && report->status == QLatin1String("Active")) {
                active = report;
                break;
            }
        }
    }
    activeNotice_->setVisible(active != nullptr);
    if (active) {
        const PartyPtr party = draft_->party();
        activeNotice_->setMessage(
            UiText(u"%1 already has an active defaulter report for %2. You can still file another one.")
                .arg(party ? UiText::asIs(party->name) : UiText(u"This customer"))
                .arg(formatMoney(active->dueAmount)));
    }
}

// Builds the second page. Typed text and choices go to the draft through callbacks; what the draft
// decides, such as the suggested severity or the amount of a picked customer, comes back in
// refreshDetails.
QWidget* DeclareSheetBody::buildDetailsStep()
{
    auto* page = new QWidget;
    // The scope belongs to the page with the amount and days fields; next() validates through it
    // so that their messages appear.
    detailsForm_ = new FormScope(page);
    QVBoxLayout* column = flatColumn(page, AppSpacing::s16);

    auto* cardBody = new QWidget;
    auto* cardRow = new QHBoxLayout(cardBody);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(AppSpacing::s12);
    auto* avatar = new AvatarInitials(QString(), kAvatar);
    avatar->setObjectName(QStringLiteral("declarePartyAvatar"));
    cardRow->addWidget(avatar, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(AppSpacing::s2);
    partyName_ = plainTextLabel({}, AppText::bodyStrong());
    partyPhone_ = plainTextLabel({}, AppText::caption());
    names->addWidget(partyName_);
    names->addWidget(partyPhone_);
    cardRow->addLayout(names, 1);
    partyBalance_ = plainTextLabel({}, AppText::bodyStrong());
    cardRow->addWidget(partyBalance_, 0, Qt::AlignVCenter);
    auto* change = new AppButton(u"Change", AppButtonVariant::ghost, AppButtonSize::sm);
    change->setObjectName(QStringLiteral("declareChange"));
    change->setOnPressed([draft = draft_] { draft->goTo(DeclareDraft::customerStep); });
    cardRow->addWidget(change, 0, Qt::AlignVCenter);
    partyCard_ = new AppCard(cardBody);
    column->addWidget(partyCard_);

    amount_ = new AppTextField;
    amount_->setObjectName(QStringLiteral("declareAmount"));
    amount_->setPrefixIcon(AppIcon("currency_rupee"));
    amount_->setKeyboardType(KeyboardType::decimal);
    // The pattern judges single characters, so "1.2.3" consists of permitted ones. Whether the
    // whole text is an amount is left to the validator.
    amount_->setInputFilters({InputFilters::allow(QRegularExpression(QStringLiteral("[0-9.]")))});
    amount_->setValidator([](const QString& text) { return amountAboveZero(text); });
    connect(amount_, &AppTextField::changed, this, [this](const QString& text) { draft_->setAmountText(text); });
    days_ = new AppTextField;
    days_->setObjectName(QStringLiteral("declareDays"));
    days_->setPrefixIcon(AppIcon("schedule"));
    days_->setKeyboardType(KeyboardType::number);
    // Digits alone exclude a sign or a fraction, but 99999 can still be typed; the upper limit of
    // 36500 is kept by declareDaysValid.
    days_->setInputFilters({InputFilters::digitsOnly()});
    days_->setValidator([](const QString& text) { return declareDaysValid(text); });
    connect(days_, &AppTextField::changed, this, [this](const QString& text) { draft_->setDaysText(text); });
    severity_ = new SeverityPicker([draft = draft_](const QString& severity) { draft->setSeverity(severity); });
    auto* grid = new QWidget;
    QVBoxLayout* gridColumn = flatColumn(grid, AppSpacing::s16);
    gridColumn->addWidget(new FormGrid({amount_, days_}, 2));
    gridColumn->addWidget(severity_);
    column->addWidget(new FormSection(u"Report details", grid));

    auto* reasons = new QWidget;
    QVBoxLayout* reasonColumn = flatColumn(reasons, AppSpacing::s4);
    // The rows are made in the order of declareReasons(), and refreshDetails relies on it: row i
    // is marked by comparing entry i with the draft's reason.
    for (const QString& reason : declareReasons()) {
        // The callback stores the reason as the list spells it, not as translated, so the
        // comparison in refreshDetails works in any language.
        auto* row = new MarkRow(MarkRow::Mark::radio, new Tr(UiText(reason), AppText::body()),
                                [draft = draft_, reason] { draft->setReason(reason); });
        row->setObjectName(QStringLiteral("declareReason"));
        reasonRows_.append(row);
        reasonColumn->addWidget(row);
    }
    details_ = new AppTextField;
    details_->setObjectName(QStringLiteral("declareDetails"));
    details_->setLines(3, 3);
    connect(details_, &AppTextField::changed, this, [this](const QString& text) { draft_->setDetailsText(text); });
    reasonColumn->addSpacing(AppSpacing::s8);
    reasonColumn->addWidget(details_);
    column->addWidget(new FormSection(u"Reason for declaration", reasons));
    column->addStretch(1);

    amount_->setLabel(u"Outstanding amount (₹)");
    amount_->setHint(u"e.g. 12500");
    days_->setLabel(u"Days overdue");
    days_->setHint(u"e.g. 90");
    details_->setLabel(u"Additional details");
    details_->setHint(u"Describe the situation...");
    return page;
}

// Brings the second page into line with the draft. Without a customer the card is hidden and its
// old texts are simply left in place, since they are set again before it is shown for another one.
void DeclareSheetBody::refreshDetails()
{
    const PartyPtr party = draft_->party();
    partyCard_->setVisible(party != nullptr);
    if (party) {
        // Found by object name, because the avatar is not kept in a member. The name has to stay
        // the one buildDetailsStep gives it: the result is used without a null check.
        partyCard_->findChild<AvatarInitials*>(QStringLiteral("declarePartyAvatar"))->setName(party->name);
        partyName_->setText(party->name);
        partyPhone_->setText(party->phone);
        const double balance = draft_->store()->balanceFor(party->id);
        const MoneyTextOptions options{.colorBySign = true};
        partyBalance_->setText(MoneyText::textFor(balance, options));
        // A copy of the label's palette with one role changed. It is set at each refresh, as the
        // next customer's balance may have another sign and so another colour.
        QPalette palette = partyBalance_->palette();
        palette.setColor(QPalette::WindowText, MoneyText::colorFor(balance, options));
        partyBalance_->setPalette(palette);
    }
    // Text the draft set itself (a picked customer's balance) reaches the field.
    if (amount_->text() != draft_->amountText())
        amount_->setText(draft_->amountText());
    // Until a chip is tapped both arguments are the same suggestion. After a tap the first stays
    // with the choice, while the second goes on following amount and days.
    severity_->setChoice(draft_->shownSeverity(), draft_->suggestion());
    for (int i = 0; i < reasonRows_.size(); ++i)
        static_cast<MarkRow*>(reasonRows_[i])->setMarked(declareReasons().value(i) == draft_->reason());
}

QWidget* DeclareSheetBody::buildConfirmStep()
{
    auto* page = new QWidget;
    QVBoxLayout* column = flatColumn(page, AppSpacing::s16);

    auto* evidence = new QWidget;
    QVBoxLayout* evidenceOuter = flatColumn(evidence, AppSpacing::s10);
    // A layout inside evidenceOuter rather than one of its own widget, so clearing the file rows
    // leaves the buttons below them untouched.
    evidenceColumn_ = new QVBoxLayout;
    evidenceColumn_->setSpacing(AppSpacing::s6);
    evidenceOuter->addLayout(evidenceColumn_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::s8);
    auto* file = new AppButton(u"Choose evidence file", AppButtonVariant::secondary, AppButtonSize::sm);
    file->setObjectName(QStringLiteral("declareChooseFile"));
    file->setIcon(AppIcon("photo_camera", IconStyle::outlined));
    // Captures the body, not the draft, because attachEvidence shows its toast and runs its action
    // on the body. The button is part of that body and does not outlive it.
    file->setOnPressed([this] { attachEvidence(); });
    auto* image = new AppButton(u"Choose image", AppButtonVariant::secondary, AppButtonSize::sm);
    image->setObjectName(QStringLiteral("declareChooseImage"));
    image->setIcon(AppIcon("photo_library", IconStyle::outlined));
    image->setOnPressed([this] { attachEvidence(); });
    buttons->addWidget(file);
    buttons->addWidget(image);
    buttons->addStretch(1);
    evidenceOuter->addLayout(buttons);
    auto* evidenceSection = new FormSection(u"Supporting evidence (optional)", evidence);
    evidenceSection->setSubtitle(u"Chat screenshots, due invoices etc. Up to 5 files.");
    column->addWidget(evidenceSection);

    auto* review = new QWidget;
    reviewColumn_ = new QVBoxLayout(review);
    reviewColumn_->setContentsMargins(0, 0, 0, 0);
    reviewColumn_->setSpacing(AppSpacing::s8);
    auto* panel = new AppPanel(u"Review", review);
    panel->setObjectName(QStringLiteral("declareReview"));
    column->addWidget(panel);

    column->addWidget(new ReportBanner(
        AppIcon("verified", IconStyle::outlined), BadgeTone::success, QStringLiteral("Shared credit-risk reports"),
        QStringLiteral("Active reports may appear in phone or Aadhaar checks by other Mintora shopkeepers. Confirm the "
                       "facts before declaring.")));

    auto* statement = new Tr(u"I confirm that all information is accurate and I understand that false "
                             u"declarations are a violation of Mintora Terms of Service.",
                             AppText::body());
    statement->setWordWrap(true);
    // The press only flips the value in the draft, read at that moment. The visible tick follows
    // in refreshConfirm, and the footer's declare button gains or loses its action on the same
    // signal.
    auto* box =
        new MarkRow(MarkRow::Mark::checkBox, statement, [draft = draft_] { draft->setConfirmed(!draft->confirmed()); });
    box->setObjectName(QStringLiteral("declareConfirm"));
    box->setBordered(true);
    confirm_ = box;
    column->addWidget(confirm_);
    column->addStretch(1);
    return page;
}

// Unlike the customer list, the evidence rows and the review are thrown away and made anew at each
// change, without comparing them first.
void DeclareSheetBody::refreshConfirm()
{
    clearColumn(evidenceColumn_);
    evidenceRows_.clear();
    const QList<ApiUpload>& files = draft_->evidence();
    for (int i = 0; i < files.size(); ++i) {
        // The index stays right because each change of the list rebuilds all rows: with files 0, 1
        // and 2, removing 1 gives the last file a new row whose callback holds 1.
        QWidget* row = evidenceRow(files[i].fileName, [draft = draft_, i] { draft->removeEvidence(i); });
        evidenceColumn_->addWidget(row);
        evidenceRows_.append(row);
    }
    // The column is nested, so its parent widget is the one that also holds the two choose
    // buttons, and the new rows are put in the Tab order together with them.
    focus_rule::keepInPlace(evidenceColumn_->parentWidget());

    const PartyPtr party = draft_->party();
    review_.clear();
    // The dash appears while no customer is chosen, which happens as early as the first refresh of
    // a sheet opened without one.
    review_.append({QStringLiteral("Customer"), party ? party->name : QStringLiteral("-")});
    // Amount and days are shown as the draft reads them, not as typed: an empty days field is
    // reviewed as 0.
    review_.append({QStringLiteral("Outstanding amount"), formatMoney(draft_->amountValue())});
    review_.append({QStringLiteral("Days overdue"), QString::number(draft_->daysValue())});
    review_.append({QStringLiteral("Severity"), trText(draft_->severity())});
    review_.append({QStringLiteral("Reason"), trText(draft_->reason())});
    // Details made up of blanks alone count as none and get no line in the review.
    const QString details = draft_->detailsText().trimmed();
    if (!details.isEmpty())
        review_.append({QStringLiteral("Details"), details});
    review_.append({QStringLiteral("Evidence files"), QString::number(files.size())});
    clearColumn(reviewColumn_);
    for (int i = 0; i < review_.size(); ++i) {
        if (i > 0)
            reviewColumn_->addWidget(overlay_chrome::divider());
        // Labels are translated here, while review_ keeps them in English for reviewRows(). Values
        // go in unchanged: severity and reason were translated above, and a customer's name or
        // typed details must not be.
        reviewColumn_->addWidget(
            new DetailRow(UiText(review_[i].first), UiText::asIs(review_[i].second), kReviewLabelWidth));
    }

    // confirm_ is declared as Interactive, but buildConfirmStep makes it a MarkRow, so the
    // unchecked cast holds as long as that does.
    auto* box = static_cast<MarkRow*>(confirm_);
    box->setMarked(draft_->confirmed());
    box->setDanger(draft_->confirmed());
}

}  // namespace defaulters
