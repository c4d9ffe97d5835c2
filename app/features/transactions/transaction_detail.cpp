/*
 * Shows one ledger entry in a side sheet, with buttons to edit, share or delete it, to see its
 * payment's receipt or to go to its party. The body keeps only the entry's id: at each store
 * change, refresh looks the entry up again, throws the cards away and has showEntry build new
 * ones, or shows the "not found" state. The footer buttons are made by the sheet's actionsBuilder,
 * which finds the body and passes them to setFooter, so the body has to exist first. From then on
 * refresh decides which buttons are visible. The handlers look the entry up again when pressed, so
 * they act on the store's current record.
 */
#include "features/transactions/transaction_detail.h"

#include "core/detached_task.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/party_store.h"
#include "state/tx_meta_store.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_chip.h"
#include "ui/avatar_initials.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/fields/field_style.h"
#include "ui/flow_layout.h"
#include "ui/overlay_chrome.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace transactions {
namespace {

constexpr int kAvatar = 44;

// A value the user may want to copy.
QLabel* selectableLabel(const QString& text, const TextStyle& style)
{
    QLabel* label = wrappedTextLabel(text, style);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// A footer button not yet placed in the sheet is only ever hidden: showing a widget without a
// parent would open it as a window of its own.
void showButton(AppButton* button, bool shown)
{
    // Null is normal here: before setFooter the footer is empty, without an edit opener there is
    // no Edit button, and a QPointer clears itself when its button is destroyed.
    if (!button)
        return;
    if (!shown)
        button->hide();
    else if (button->parentWidget())
        button->show();
}

// 2 -> "2", 1.5 -> "1.50".
QString quantityText(double quantity)
{
    return formatGstNumber(quantity);
}

}  // namespace

QString deleteEntryQuestion(const DemoStore& store, const LedgerEntry& entry)
{
    const PartyPtr party = store.partyFor(entry.partyId);
    // Both values go into one arg call, which fills the two places in a single pass, so a "%1"
    // inside a party's name stays as it is.
    return trText(QStringLiteral("Delete %1 entry for %2? This cannot be undone."))
        .arg(formatMoney(entry.amount), party ? party->name : trText(QStringLiteral("this party")));
}

QCoro::Task<bool> askAndDeleteEntry(QWidget* screen, std::shared_ptr<DemoStore> store, EntryPtr entry)
{
    // Taken before the first co_await, because the screen can be destroyed while the question is
    // open. After that point the code uses only the guard, not the raw pointer.
    const UiGuard<QWidget> guard(screen);
    ConfirmDialogRequest request{.title = UiText(u"Delete transaction"),
                                 .message = UiText::asIs(deleteEntryQuestion(*store, *entry)),
                                 .confirmLabel = u"Delete",
                                 .danger = true};
    auto asking = showConfirmDialog(screen, std::move(request));
    const bool confirmed = co_await std::move(asking);
    // A screen that closed during the question counts as a refusal, and nothing is deleted.
    if (!confirmed || !guard)
        co_return false;
    // The result of the action is not read; this flag, set by onSuccess, is what tells success
    // from failure. It is shared so that the callback holds its own reference and does not point
    // into the coroutine's frame.
    auto deleted = std::make_shared<bool>(false);
    UiActionOptions options;
    options.key = QStringLiteral("delete");
    options.onSuccess = [guard, deleted] {
        *deleted = true;
        if (guard)
            AppToast::success(guard.get(), u"Transaction removed");
    };
    // The action holds the store and a copy of the id, so the deletion itself does not depend on
    // the screen staying open.
    auto action = runUiAction(
        guard.get(), [store, id = entry->id] { return store->deleteEntry(id); }, std::move(options));
    co_await std::move(action);
    // Callers use the screen after a true, so an entry that was deleted while the screen closed
    // still gives false.
    co_return *deleted&& guard;
}

// Builds only what lasts as long as the body: the column and the "not found" state. The cards come
// from refresh.
TransactionDetailBody::TransactionDetailBody(std::shared_ptr<DemoStore> store, QString entryId,
                                             std::function<void(const QString&)> onViewParty, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), id_(std::move(entryId)), onViewParty_(std::move(onViewParty))
{
    setObjectName(QStringLiteral("transactionDetail"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    notFound_ = new EmptyState(u"Transaction not found", AppIcon("search_off"));
    notFound_->setObjectName(QStringLiteral("transactionNotFound"));
    notFound_->setMessage(u"It may have been deleted.");
    column_->addWidget(notFound_);

    // With the body as receiver, Qt drops the connection when the body is destroyed. The parameter
    // has been moved from by now, so store_ is the pointer to use.
    connect(store_.get(), &DemoStore::changed, this, &TransactionDetailBody::refresh);
    // The cards hold sentences built from the entry: they are made again in the new language.
    retranslate(this, [this] { refresh(); });
}

// The buttons arrive after the body was built, so an earlier refresh could not touch them; this
// one gives them their first visibility.
void TransactionDetailBody::setFooter(DetailFooter footer)
{
    footer_ = std::move(footer);
    refresh();
}

// Searches the store on each call instead of keeping the record, so after an edit the caller gets
// the new one. Callers must handle null.
EntryPtr TransactionDetailBody::entry() const
{
    for (const EntryPtr& entry : store_->entries()) {
        if (entry->id == id_)
            return entry;
    }
    return nullptr;
}

// No value means that the row is not shown, while an empty string would be a shown row with empty
// text. The label pointers stay valid because refresh clears the map whenever it deletes the
// cards.
std::optional<QString> TransactionDetailBody::rowValue(const QString& label) const
{
    const auto it = values_.constFind(label);
    if (it == values_.constEnd())
        return std::nullopt;
    return it.value()->text();
}

void TransactionDetailBody::refresh()
{
    const EntryPtr found = entry();
    // Nothing typed or focused lives in the cards: they are made anew from the entry.
    if (details_) {
        // Deleting the container also deletes the cards and labels in it and takes it out of the
        // column. The pointers reset below lead into it, so the two steps belong together.
        delete details_;
        details_ = nullptr;
    }
    values_.clear();
    cardTitles_.clear();
    partyName_ = nullptr;
    direction_ = nullptr;
    amount_ = nullptr;
    viewParty_ = nullptr;
    notFound_->setVisible(!found);
    for (AppButton* button : {footer_.share.data(), footer_.edit.data()})
        showButton(button, found != nullptr);
    // An ordinary entry has Share, Edit and Delete; an entry made for a payment has Share, Edit
    // and View receipt; a missing entry leaves only Close. The test of found comes first because
    // its id is read next.
    const bool paymentsOwn = found && PartyStore::paymentOfEntry(*store_, found->id);
    showButton(footer_.remove, found && !paymentsOwn);
    showButton(footer_.receipt, paymentsOwn);
    showButton(footer_.close, !found);
    if (found)
        showEntry(*found);
}

// Adds a framed card to details_, whose layout must already be set, and points rows at the card's
// own column for the addRow calls that follow. The title is recorded even when empty, so that
// cardTitles_ has one item for each card.
QWidget* TransactionDetailBody::card(const QString& title, QVBoxLayout*& rows)
{
    auto* box = new QWidget;
    rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(AppSpacing::s8);
    if (!title.isEmpty())
        rows->addWidget(new Tr(UiText(title), AppText::bodyStrong()));
    cardTitles_.append(title);
    auto* frame = new AppCard(box);
    details_->layout()->addWidget(frame);
    return frame;
}

// The label is an English key, used both for translation and as the key for rowValue. With data
// set, the value is shown exactly as given and can be selected, as a reference number needs;
// otherwise it is itself a key that Tr translates, such as "Supplier".
void TransactionDetailBody::addRow(QVBoxLayout* rows, const QString& label, const QString& value, bool data,
                                   bool strong, const QColor& valueColor)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpacing::s12);
    const TextStyle labelStyle = strong ? AppText::bodyStrong() : AppText::body().withColor(AppColors::muted);
    // The label and the value have equal stretch, so they share the width evenly. Top alignment
    // keeps the label beside the first line of a value that wraps.
    row->addWidget(new Tr(UiText(label), labelStyle), 1, Qt::AlignTop);
    TextStyle valueStyle = strong ? AppText::bodyStrong() : AppText::body().withWeight(600);
    // The default QColor is invalid, which leaves the style's own colour in place.
    if (valueColor.isValid())
        valueStyle = valueStyle.withColor(valueColor);
    QLabel* shown = data ? selectableLabel(value, valueStyle) : new Tr(UiText(value), valueStyle);
    shown->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(shown, 1);
    rows->addLayout(row);
    // A repeated label would replace the earlier one in the map. "Subtotal" and "Total" occur in
    // both the GST and the Items card, but an entry has one category, so only one of those cards
    // is built.
    values_.insert(label, shown);
}

// Expects refresh to have removed the old cards and cleared the maps, since it only adds. The
// party may be null once the store no longer holds it: the name then falls back to "Unknown
// party", the party type reads "Customer" and there is no view button.
void TransactionDetailBody::showEntry(const LedgerEntry& entry)
{
    const PartyPtr party = store_->partyFor(entry.partyId);
    const TxMeta meta = TxMetaStore::of(*store_, entry);
    const bool supplier = party && party->kind == PartyKind::supplier;

    // Must be set before the first call of card, which adds to this widget's layout.
    details_ = new QWidget(this);
    auto* cards = new QVBoxLayout(details_);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(AppSpacing::s16);
    column_->addWidget(details_);

    // 1. Who, when, which way and how much.
    {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(AppSpacing::s12);
        auto* top = new QHBoxLayout;
        top->setSpacing(AppSpacing::s12);
        top->addWidget(new AvatarInitials(party ? party->name : QStringLiteral("Unknown"), kAvatar));
        auto* who = new QVBoxLayout;
        who->setSpacing(AppSpacing::s2);
        partyName_ = party ? wrappedTextLabel(party->name, AppText::bodyStrong())
                           : new Tr(u"Unknown party", AppText::bodyStrong());
        partyName_->setObjectName(QStringLiteral("detailPartyName"));
        who->addWidget(partyName_);
        who->addWidget(wrappedTextLabel(formatDate(entry.date), AppText::caption()));
        top->addLayout(who, 1);
        // The direction is translated first and put in capitals afterwards, because the capitals
        // would not match the translation key. asIs then keeps the finished text from being looked
        // up again.
        direction_ =
            new StatusBadge(UiText::asIs(trText(directionLabel(*store_, entry)).toUpper()), directionTone(entry));
        direction_->setObjectName(QStringLiteral("detailDirection"));
        direction_->setIcon(AppIcon::named(directionIcon(entry)));
        top->addWidget(direction_, 0, Qt::AlignTop);
        column->addLayout(top);
        column->addWidget(overlay_chrome::divider());
        amount_ =
            wrappedTextLabel(signedMoney(entry), AppText::hero().withWeight(700).withColor(directionColor(entry)));
        amount_->setObjectName(QStringLiteral("detailAmount"));
        column->addWidget(amount_);
        if (meta.category == TxCategory::gst)
            column->addWidget(new Tr(u"incl. GST", AppText::caption()));
        // This card is put together without card(), so its empty title is recorded by hand.
        cardTitles_.append(QString());
        cards->addWidget(new AppCard(box));
    }

    // 2. The details.
    QVBoxLayout* rows = nullptr;
    card(QString(), rows);
    addRow(rows, trKey(QStringLiteral("Payment method")), meta.paymentMode, false);
    // Without a reference the row is left out altogether, and rowValue gives none for it.
    if (!meta.referenceNo.isEmpty())
        addRow(rows, trKey(QStringLiteral("Reference no.")), meta.referenceNo, true);
    addRow(rows, trKey(QStringLiteral("Type")), txCategoryTitle(meta.category), false);
    addRow(rows, trKey(QStringLiteral("Party type")),
           supplier ? trKey(QStringLiteral("Supplier")) : trKey(QStringLiteral("Customer")), false);
    addRow(rows, trKey(QStringLiteral("Local record ID")), entry.id, true);

    const LineTax split = meta.gstSplit();
    const Money gst = split.total();
    // Passed to formatMoney for the tax parts and the totals, so these amounts are formatted alike
    // within a card. It is true as soon as there is tax; subtotals are formatted without it.
    const bool paise = !gst.isZero();
    if (meta.category == TxCategory::gst) {
        card(trKey(QStringLiteral("GST breakdown")), rows);
        // The tax is shown as two equal halves, CGST and SGST: an entry at 18 shows "9%" in both
        // rate rows.
        const QString halfRate = formatGstNumber(meta.gstRate / 2) + QLatin1Char('%');
        addRow(rows, trKey(QStringLiteral("Subtotal")), formatMoney(meta.subtotal), true);
        addRow(rows, trKey(QStringLiteral("CGST rate")), halfRate, true);
        addRow(rows, trKey(QStringLiteral("SGST rate")), halfRate, true);
        addRow(rows, trKey(QStringLiteral("CGST")), formatMoney(split.cgst, paise), true);
        addRow(rows, trKey(QStringLiteral("SGST")), formatMoney(split.sgst, paise), true);
        rows->addWidget(overlay_chrome::divider());
        addRow(rows, trKey(QStringLiteral("Total")), formatMoney(meta.total(), paise), true, true);
    }

    // An itemized entry without lines gets no Items card, and so no subtotal or total rows either.
    if (meta.category == TxCategory::itemized && !meta.lines.isEmpty()) {
        card(trKey(QStringLiteral("Items")), rows);
        for (const TxLine& line : meta.lines) {
            auto* row = new QHBoxLayout;
            auto* text = new QVBoxLayout;
            text->setSpacing(AppSpacing::s2);
            text->addWidget(wrappedTextLabel(line.name, AppText::bodyStrong()));
            // Reads as quantity, unit and rate: 1.5 of "kg" gives "1.50 kg × " and then the
            // formatted rate.
            QString how = quantityText(line.quantity) + QLatin1Char(' ') + line.unit + QStringLiteral(" × ") +
                formatRate(line.rate);
            // A line at 18 adds " · GST 9% CGST + 9% SGST"; an untaxed line adds nothing.
            if (line.gstRate > 0) {
                const QString half = formatGstNumber(line.gstRate / 2);
                how += QStringLiteral(" · ") + trText(QStringLiteral("GST %1% CGST + %2% SGST")).arg(half, half);
            }
            text->addWidget(wrappedTextLabel(how, AppText::caption()));
            row->addLayout(text, 1);
            // The line's amount is quantity times rate, before discount and tax: 2 at a rate of 50
            // shows 100. Those two appear only in the rows below the lines.
            row->addWidget(
                wrappedTextLabel(formatMoney(Money::times(line.quantity, line.rate)), AppText::body().withWeight(600)),
                0, Qt::AlignTop);
            rows->addLayout(row);
        }
        rows->addWidget(overlay_chrome::divider());
        addRow(rows, trKey(QStringLiteral("Subtotal")), formatMoney(meta.subtotal), true);
        // The discount is held as a positive amount, so the minus sign is written in front of it
        // here.
        if (meta.discount > 0)
            addRow(rows, trKey(QStringLiteral("Discount")), QStringLiteral("-") + formatMoney(meta.discount), true,
                   false, AppColors::success);
        if (gst > Money())
            addRow(rows, trKey(QStringLiteral("GST")), formatMoney(gst, true), true);
        rows->addWidget(overlay_chrome::divider());
        addRow(rows, trKey(QStringLiteral("Total")), formatMoney(meta.total(), paise), true, true);
    }

    const QString note = noteOf(entry);
    if (!note.isEmpty()) {
        card(trKey(QStringLiteral("Note")), rows);
        // The note is the user's own text, so it is shown untranslated and can be selected.
        QLabel* shown = selectableLabel(note, AppText::body());
        shown->setObjectName(QStringLiteral("detailNote"));
        rows->addWidget(shown);
    }

    if (!meta.attachments.isEmpty()) {
        card(trKey(QStringLiteral("Attachments")), rows);
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(AppSpacing::s8, AppSpacing::s8, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& attachment : meta.attachments) {
            auto* chip = new AppChip(UiText::asIs(attachment));
            chip->setIcon(AppIcon("image"));
            chip->setSelected(true);
            flow->addWidget(chip);
        }
        rows->addWidget(chips);
        rows->addWidget(new Tr(u"Attached receipt links", AppText::caption()));
    }

    // The button needs both a callback to open the party and a party that the store still holds.
    if (onViewParty_ && party) {
        viewParty_ = new AppButton(supplier ? UiText(u"View supplier") : UiText(u"View customer"),
                                   AppButtonVariant::secondary, AppButtonSize::md);
        viewParty_->setObjectName(QStringLiteral("detailViewParty"));
        viewParty_->setIcon(AppIcon("person"));
        viewParty_->setFullWidth(true);
        viewParty_->setOnPressed(
            UiGuard<TransactionDetailBody>(this).bind([id = party->id](TransactionDetailBody& body) {
                // The callback is copied out first, because closing the sheet can destroy the body
                // and onViewParty_ with it. The sheet is closed before the party is opened, and
                // the body is not used after that.
                const auto open = body.onViewParty_;
                closeOverlay(&body);
                open(id);
            }));
        cards->addWidget(viewParty_);
    }
}

}  // namespace transactions

QCoro::Task<> showTransactionDetail(QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr entry,
                                    std::function<void(const QString& partyId)> onViewParty,
                                    TransactionFormOpeners forms)
{
    // Without a store or an entry no sheet opens, and the task simply ends.
    if (!store || !entry)
        co_return;
    using transactions::TransactionDetailBody;
    const QString id = entry->id;
    SideSheetOptions options;
    // The kind as the sheet opened; the "Type" row follows the store.
    options.subtitle = UiText(txCategoryTitle(TxMetaStore::of(*store, *entry).category));
    // Runs once the body is in the sheet, since it looks the body up there. The store and the edit
    // opener are captured by value because the handlers made here are called long after this
    // function has moved on.
    options.actionsBuilder = [store, id, edit = forms.editEntry](QWidget* sheet) {
        auto* body = sheet->findChild<TransactionDetailBody*>();
        const UiGuard<TransactionDetailBody> self(body);
        transactions::DetailFooter footer;
        footer.remove = new AppButton(u"Delete", AppButtonVariant::danger, AppButtonSize::md);
        footer.remove->setObjectName(QStringLiteral("detailDelete"));
        footer.remove->setIcon(AppIcon("delete_outline"));
        footer.remove->setOnPressed(self.bind([store](TransactionDetailBody& detail) {
            // The guard, the store and the entry are passed as arguments, not captured: a
            // coroutine keeps its parameters in its own frame, while captures would vanish with
            // the temporary lambda at the first suspension.
            if (const EntryPtr current = detail.entry())
                runDetached(
                    [](UiGuard<TransactionDetailBody> guard, std::shared_ptr<DemoStore> store,
                       EntryPtr current) -> QCoro::Task<> {
                        const bool deleted = co_await transactions::askAndDeleteEntry(guard.get(), store, current);
                        // After a cancelled or refused deletion the sheet stays open with the
                        // entry in it.
                        if (deleted && guard)
                            closeOverlay(guard.get());
                    }(UiGuard<TransactionDetailBody>(&detail), store, current),
                    QStringLiteral("delete transaction"));
        }));
        footer.receipt = new AppButton(u"View receipt", AppButtonVariant::secondary, AppButtonSize::md);
        footer.receipt->setObjectName(QStringLiteral("detailPaymentReceipt"));
        footer.receipt->setIcon(AppIcon("receipt_long"));
        footer.receipt->setOnPressed(self.bind([store](TransactionDetailBody& detail) {
            const EntryPtr current = detail.entry();
            // The payment is looked up at the press, so nothing opens if the entry or its payment
            // has gone by then.
            if (const PaymentPtr payment = current ? PartyStore::paymentOfEntry(*store, current->id) : nullptr)
                runDetached(showPaymentReceipt(&detail, store, *payment), QStringLiteral("payment receipt"));
        }));
        footer.share = new AppButton(u"Share receipt", AppButtonVariant::secondary, AppButtonSize::md);
        footer.share->setObjectName(QStringLiteral("detailShare"));
        footer.share->setIcon(AppIcon("share"));
        footer.share->setOnPressed(self.bind([store](TransactionDetailBody& detail) {
            if (const EntryPtr current = detail.entry())
                runDetached(showTransactionShare(&detail, store, current), QStringLiteral("share transaction"));
        }));
        QList<QWidget*> buttons{footer.remove, footer.receipt, footer.share};
        // Without an opener no Edit button is made, and the null left in the footer is passed over
        // by showButton.
        if (edit) {
            footer.edit = new AppButton(u"Edit", AppButtonVariant::primary, AppButtonSize::md);
            footer.edit->setObjectName(QStringLiteral("detailEdit"));
            footer.edit->setIcon(AppIcon("edit"));
            footer.edit->setOnPressed(self.bind([store, edit](TransactionDetailBody& detail) {
                // Over the sheet: a save reloads the store, and the sheet shows the changed entry.
                if (const EntryPtr current = detail.entry())
                    runDetached(edit(&detail, store, current), QStringLiteral("edit transaction"));
            }));
            buttons.append(footer.edit);
        }
        footer.close = new AppButton(u"Close", AppButtonVariant::secondary, AppButtonSize::md);
        footer.close->setObjectName(QStringLiteral("detailClose"));
        // Holds the sheet itself through a QPointer, which turns null if the sheet is destroyed
        // first.
        footer.close->setOnPressed([sheet = QPointer<QWidget>(sheet)] {
            if (sheet)
                closeOverlay(sheet);
        });
        buttons.append(footer.close);
        // Called once the list is complete but before the sheet has placed the buttons, so at this
        // point refresh can only hide those that do not apply.
        if (body)
            body->setFooter(footer);
        return buttons;
    };
    auto body = [store, id, onViewParty](QWidget*) -> QWidget* {
        return new TransactionDetailBody(store, id, onViewParty);
    };
    co_await showSideSheet<bool>(context, std::move(body), UiText(u"Transaction details"), AppSizes::sheet560,
                                 std::move(options));
}
