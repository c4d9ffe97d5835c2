/*
 * Builds the side sheet that records one amount given to or got from a party. EntryBody owns the
 * fields and keeps the chosen direction and date; the sheet's buttons are built apart from it and
 * reach it through a shared QPointer. Pressing save runs submit(), which validates, builds the
 * entry, asks the resend lookup whether this change already went through, and saves it only if
 * not. After that the sheet closes and a toast shows on the opening screen.
 */
#include "features/parties/party_entry_sheet.h"

#include "features/parties/parties.h"
#include "i18n/i18n.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/resend_lookup.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/input_filter.h"
#include "ui/fields/money_field.h"
#include "ui/form_grid.h"
#include "ui/money_text.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace parties {
namespace {

const QDate kFirstDay(2020, 1, 1);

// True raises the balance for both kinds, but the meaning differs: a customer then owes more,
// while with a supplier the user owes more. The words are therefore chosen by kind and direction
// together.
UiText typeLabel(PartyKind kind, bool increases)
{
    if (kind == PartyKind::customer)
        return increases ? UiText(u"You gave") : UiText(u"You got");
    return increases ? UiText(u"Purchase") : UiText(u"Payment");
}

UiText explanationOf(PartyKind kind, bool increases)
{
    if (kind == PartyKind::customer) {
        return increases ? UiText(u"Money or goods given to the customer. Their balance goes up.")
                         : UiText(u"Payment received from the customer. Their balance goes down.");
    }
    return increases ? UiText(u"Goods bought on credit. What you owe goes up.")
                     : UiText(u"Payment made to the supplier. What you owe goes down.");
}

}  // namespace

// Drops single characters and does not judge the number: "-5" becomes "5", and "1.2.3" passes
// unchanged for entryAmountError to refuse.
QString entryAmountInput(const QString& text)
{
    return InputFilters::allow(QRegularExpression(QStringLiteral("[0-9.]")))(text);
}

std::optional<UiText> entryAmountError(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // An empty text or "1.2.3" fails the conversion, and "0.00" converts but is not above zero.
    if (!ok || !std::isfinite(value) || !(value > 0))
        return UiText(u"Enter an amount above zero");
    return std::nullopt;
}

// The span is 365 days, not a calendar year: opened on 10 January of a leap year, the last day is
// 9 January of the next.
QDate lastEntryDay(const QDateTime& opened)
{
    // Calendar days, so a change of the clock in between does not move the last day.
    return opened.date().addDays(365);
}

// Needs a store and a party, since both are dereferenced while the widgets are built;
// showPartyEntrySheet checks them first.
EntryBody::EntryBody(std::shared_ptr<DemoStore> store, PartyPtr party, bool increases, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), party_(std::move(party)), increases_(increases)
{
    setObjectName(QStringLiteral("entryBody"));
    // Taken once at opening, not at each press, so a repeated save carries the same date. An
    // untouched date keeps the time of opening.
    date_ = platform::clock().now();
    form_ = new FormScope(this);
    // Read through the member, because the parameter has already been moved from.
    const PartyKind kind = party_->kind;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s8);
    column->addWidget(new Tr(u"Type", AppText::label()));
    // The handler is bound through a guard on this body, so a late change of the tabs does not
    // reach a destroyed one.
    type_ = new SegmentedTabs<bool>(
        {{true, typeLabel(kind, true), AppIcon("north_east"), std::nullopt},
         {false, typeLabel(kind, false), AppIcon("south_west"), std::nullopt}},
        increases_, UiGuard<EntryBody>(this).bind([](EntryBody& body, bool value) { body.setIncreases(value); }));
    type_->setObjectName(QStringLiteral("entryType"));
    column->addWidget(type_, 0, Qt::AlignLeft);
    explanation_ = new Tr(explanationOf(kind, increases_), AppText::caption().withColor(AppColors::muted));
    explanation_->setObjectName(QStringLiteral("entryExplanation"));
    explanation_->setWordWrap(true);
    column->addWidget(explanation_);
    column->addSpacing(AppSpacing::s8);

    amount_ = new AppTextField;
    amount_->setObjectName(QStringLiteral("entryAmount"));
    amount_->setRequired(true);
    amount_->setHint(UiText::asIs(QStringLiteral("0")));
    amount_->setPrefixText(QStringLiteral("₹ "));
    amount_->setKeyboardType(KeyboardType::decimal);
    amount_->setInputFilters({[](const QString& text) { return entryAmountInput(text); }});
    amount_->setAutofocus(true);
    // The check for an amount above zero comes first and gives its own message; only a text that
    // passes it goes on to the general money check.
    amount_->setValidator([](const QString& text) {
        const std::optional<UiText> error = entryAmountError(text);
        return error ? error : moneyFieldError(text);
    });

    dateField_ = new AppDatePickerField;
    dateField_->setObjectName(QStringLiteral("entryDate"));
    dateField_->setRequired(true);
    dateField_->setFirstDate(kFirstDay);
    dateField_->setLastDate(lastEntryDay(date_));
    dateField_->setValue(date_.date());
    // A picked day replaces the time of opening with midnight of that day.
    connect(dateField_, &AppDatePickerField::changed, this,
            [this](const QDate& picked) { date_ = QDateTime(picked, QTime(0, 0)); });

    remark_ = new AppTextField;
    remark_->setObjectName(QStringLiteral("entryRemark"));
    remark_->setLines(3);

    column->addWidget(new FormGrid({amount_, dateField_, new FormSpan(remark_)}, 2));

    // The balance as it stands, without the amount being typed.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* caption = new Tr(UiText(), AppText::body().withColor(AppColors::inkSoft));
    caption->setObjectName(QStringLiteral("entryBalanceCaption"));
    row->addWidget(caption, 1);
    // The sign is dropped, so a balance of -200 reads as 200. It is read once here and does not
    // follow later changes in the store.
    balance_ = new MoneyText(std::fabs(store_->balanceFor(party_->id)) + 0.0);
    balance_->setObjectName(QStringLiteral("entryBalance"));
    row->addWidget(balance_);
    auto* card = new AppCard(box, QMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12));
    card->setColor(AppColors::surfaceMuted);
    card->setBorderColor(AppColors::border);
    column->addSpacing(AppSpacing::s8);
    column->addWidget(card);
    column->addStretch(1);

    // Texts are set here rather than at construction so that they can be set again when the
    // language changes. The caption is a local widget, hence its capture beside this.
    retranslate(this, [this, caption] {
        amount_->setLabel(u"Amount");
        dateField_->setLabel(u"Date");
        dateField_->setHint(u"dd/mm/yyyy");
        remark_->setLabel(u"Remark");
        remark_->setHint(u"Optional note");
        caption->setText(UiText(u"Current balance of %1").arg(party_->name));
    });
}

// Keeps the stored direction, the tabs and the explanation in step; submit() reads only the stored
// direction.
void EntryBody::setIncreases(bool increases)
{
    increases_ = increases;
    type_->setValue(increases);
    explanation_->setText(explanationOf(party_->kind, increases));
}

QCoro::Task<bool> EntryBody::submit()
{
    // Nothing is built or sent from an invalid form. Past this point the amount is known to
    // convert to a number above zero.
    if (!form_->validate())
        co_return false;
    auto entry = std::make_shared<LedgerEntry>(date_, store_->nextId(), increases_, remark_->text().trimmed(),
                                               party_->id, amount_->text().trimmed().toDouble());
    std::shared_ptr<DemoStore> store = store_;
    // What the user entered, without the entry's id: that id is new at each press, so including it
    // would make two presses of an unchanged form look different. The amount goes in as typed
    // text.
    const QJsonObject input{{QStringLiteral("party"), entry->partyId},
                            {QStringLiteral("increases"), entry->increases},
                            {QStringLiteral("amount"), amount_->text().trimmed()},
                            {QStringLiteral("date"), json::writeDate(entry->date)},
                            {QStringLiteral("remark"), entry->note}};
    // The same change_ is used for every press of this sheet, which ties a retry to the earlier
    // attempt.
    auto pressing = resend::press(store, change_, input, &DemoStore::entries, resend::entryLike(*entry));
    // True means the entry of an earlier press is already stored, so this press counts as saved
    // and sends nothing.
    if (co_await std::move(pressing))
        co_return true;
    // If this throws, the success below is not reached and the exception passes to the caller,
    // which leaves the sheet open.
    co_await store->saveEntry(entry, change_);
    co_return true;
}

}  // namespace parties

QCoro::Task<> showPartyEntrySheet(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party,
                                  bool increasesBalance)
{
    // Checked before the sheet opens, because its subtitle and its body both read the party.
    if (!store || !party)
        co_return;
    // Filled by the body's builder; read when "Save transaction" is pressed.
    auto body = std::make_shared<QPointer<parties::EntryBody>>();
    const QPointer<QWidget> opener(context);
    SideSheetOptions options;
    options.subtitle = UiText::asIs(party->name);
    // The buttons hold the shared slot, not the body itself, so they need not be built after it.
    // The slot is read at the press and is null once the body has been destroyed.
    options.actionsBuilder = [body, opener](QWidget*) -> QList<QWidget*> {
        auto* cancel = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
        cancel->setObjectName(QStringLiteral("entryCancel"));
        cancel->setOnPressed([cancel] { closeOverlay(cancel); });
        auto* save = new AppButton(u"Save transaction", AppButtonVariant::primary, AppButtonSize::md);
        save->setObjectName(QStringLiteral("entrySave"));
        save->setIcon(AppIcon("check"));
        // Always enabled: a second press while a save runs meets the store's own refusal.
        save->setOnPressed([body, opener] {
            // With the body or the opening screen gone there is nothing to save from or to report
            // on, so the press does nothing.
            const QPointer<parties::EntryBody> form = *body;
            if (!form || !opener)
                return;
            std::function<QCoro::Task<>()> work = [form, opener]() -> QCoro::Task<> {
                const bool saved = co_await form->submit();
                // Either widget may have gone during the wait, so both are checked again. A form
                // that did not validate stays open, and the toast shows only if this call closed
                // the sheet.
                if (saved && form && opener && closeOverlay(form.data()))
                    AppToast::success(opener.data(), u"Transaction saved");
            };
            // Failures show over the opening screen while it exists; the sheet keeps what was typed.
            (void)runUiAction(opener.data(), std::move(work), {.exclusive = false});
        });
        return {cancel, save};
    };
    auto builder = [body, store, party, increasesBalance](QWidget*) -> QWidget* {
        *body = new parties::EntryBody(store, party, increasesBalance);
        return body->data();
    };
    // The sheet's own result is not used: saving and its toast are handled by the button's action,
    // and this only waits for the sheet to end.
    co_await showSideSheet<bool>(context, std::move(builder), UiText(u"Add transaction"), AppSizes::sheet460,
                                 std::move(options));
}
