/*
 * Builds the payments screen and keeps it in step with the store. The constructor creates the
 * widgets; after that the store's change signal, a filter choice and new texts all end in refresh,
 * which recomputes the figures and rows from store_ and filters_. Sheets open as detached
 * coroutines. The row actions complete, cancel and remove go to the service or the store and leave
 * the table alone, since the new state comes back through the store's signal. Cancel and remove
 * pass through confirmThen, while complete starts at once.
 */
#include "features/payments/payments_page.h"

#include "core/detached_task.h"
#include "features/payments/payments_table.h"
#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "state/payment_meta.h"
#include "state/payment_service.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/list_card.h"
#include "ui/page_header.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace payments {
namespace {

constexpr int kSearchWidth = 300;
constexpr int kChoiceWidth = 150;

// The empty optional comes first and stands for no filter, so picking it leaves the status or
// method of PaymentFilters unset; two values give three items.
std::vector<std::optional<QString>> anyThen(const QStringList& values)
{
    std::vector<std::optional<QString>> items{std::nullopt};
    for (const QString& value : values)
        items.emplace_back(value);
    return items;
}

}  // namespace

PaymentsPage::PaymentsPage(std::shared_ptr<DemoStore> store, OpenSectionSlug openSectionSlug, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), openSectionSlug_(std::move(openSectionSlug))
{
    setObjectName(QStringLiteral("section-payments"));
    const UiGuard<PaymentsPage> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new PageHeader(u"Payments");
    header->setSubtitle(u"Collect, schedule and record money received or paid.");
    schedule_ = new AppButton(u"Schedule payment", AppButtonVariant::secondary, AppButtonSize::md);
    schedule_->setObjectName(QStringLiteral("paymentsSchedule"));
    schedule_->setIcon(AppIcon("calendar_today"));
    // The press only starts the sheet's coroutine and returns. The sheet takes its own copy of the
    // store pointer, so the store stays alive as long as the sheet runs.
    schedule_->setOnPressed(self.bind([](PaymentsPage& page) {
        runDetached(showSchedulePayment(&page, page.store_, page.openSectionSlug_), QStringLiteral("schedule payment"));
    }));
    record_ = new AppButton(u"Record payment", AppButtonVariant::secondary, AppButtonSize::md);
    record_->setObjectName(QStringLiteral("paymentsRecord"));
    record_->setIcon(AppIcon("add_card"));
    record_->setOnPressed(self.bind([](PaymentsPage& page) {
        runDetached(showPaymentForm(&page, page.store_), QStringLiteral("record payment"));
    }));
    collect_ = new AppButton(u"Collect payment", AppButtonVariant::primary, AppButtonSize::md);
    collect_->setObjectName(QStringLiteral("paymentsCollect"));
    collect_->setIcon(AppIcon("qr_code_2"));
    collect_->setOnPressed(self.bind([](PaymentsPage& page) { page.openCollect(); }));
    header->setActions({schedule_, record_, collect_});
    column->addWidget(header);

    column->addSpacing(AppSpacing::s20);
    kpiRow_ = new QHBoxLayout;
    kpiRow_->setSpacing(AppSpacing::s14);
    received_ = new KpiCard(u"Received", UiText(), AppIcon("south_west"), AppColors::success);
    received_->setObjectName(QStringLiteral("paymentsReceived"));
    paid_ = new KpiCard(u"Paid [money out]", UiText(), AppIcon("north_east"), AppColors::warning);
    paid_->setObjectName(QStringLiteral("paymentsPaid"));
    scheduled_ = new KpiCard(u"Scheduled", UiText(), AppIcon("event"), AppColors::info);
    scheduled_->setObjectName(QStringLiteral("paymentsScheduled"));
    // The figure narrows the list to scheduled payments and keeps the other filters.
    scheduled_->setOnTapped(self.bind([](PaymentsPage& page) {
        // A copy is changed and handed to setFilters, because that also moves the status dropdown;
        // writing filters_ directly would leave the control showing the old choice.
        PaymentFilters filters = page.filters_;
        filters.status = QStringLiteral("Scheduled");
        page.setFilters(std::move(filters));
    }));
    netAbove_ = new KpiCard(u"Net flow", UiText(), AppIcon("swap_vert"), AppColors::brand);
    netBelow_ = new KpiCard(u"Net flow", UiText(), AppIcon("swap_vert"), AppColors::danger);
    for (KpiCard* card : {netAbove_, netBelow_}) {
        card->setObjectName(QStringLiteral("paymentsNetFlow"));
        card->setCaption(u"Received minus paid");
    }
    // Five cards go into the row, but a hidden widget takes no room in a Qt layout, so the four
    // visible ones share the width by equal stretch.
    for (KpiCard* card : {received_, paid_, scheduled_, netAbove_, netBelow_})
        kpiRow_->addWidget(card, 1);
    column->addLayout(kpiRow_);
    // Once in the page: a card shown before it has a parent flashes up as a window of its own,
    // which takes the keyboard from the main window.
    refreshNetFlowCard(false);

    column->addSpacing(AppSpacing::s20);
    search_ = new AppSearchField;
    search_->setObjectName(QStringLiteral("paymentsSearch"));
    search_->setWidth(kSearchWidth);
    // Typing writes the query straight into filters_ and skips setFilters: the field already holds
    // this text, blanks included, and needs no value set back.
    connect(search_, &AppSearchField::changed, this, [this](const QString& text) {
        filters_.query = text;
        refresh();
    });
    direction_ = new SegmentedTabs<DirectionFilter>(
        {SegmentOption<DirectionFilter>{DirectionFilter::all, u"All"},
         SegmentOption<DirectionFilter>{DirectionFilter::received, u"Received"},
         SegmentOption<DirectionFilter>{DirectionFilter::paid, u"Paid [money out]"}},
        DirectionFilter::all, self.bind([](PaymentsPage& page, DirectionFilter direction) {
            page.filters_.direction = direction;
            page.refresh();
        }));
    direction_->setObjectName(QStringLiteral("paymentsDirection"));
    status_ = new AppDropdown<QString>;
    status_->setObjectName(QStringLiteral("paymentsStatus"));
    status_->setFixedWidth(kChoiceWidth);
    status_->setOnChanged(self.bind([](PaymentsPage& page, const std::optional<QString>& status) {
        page.filters_.status = status;
        page.refresh();
    }));
    method_ = new AppDropdown<QString>;
    method_->setObjectName(QStringLiteral("paymentsMethod"));
    method_->setFixedWidth(kChoiceWidth);
    method_->setOnChanged(self.bind([](PaymentsPage& page, const std::optional<QString>& method) {
        page.filters_.method = method;
        page.refresh();
    }));
    filterBar_ = new FilterBar({search_, direction_, status_, method_});
    filterBar_->setPlain(true);

    table_ = new PaymentsTable(PaymentRowActions{
        .open = self.bind([](PaymentsPage& page, const PaymentPtr& p) {
            runDetached(showPaymentReceiptDialog(&page, page.store_, p), QStringLiteral("payment receipt"));
        }),
        .edit = self.bind([](PaymentsPage& page, const PaymentPtr& p) {
            runDetached(showPaymentForm(&page, page.store_, p), QStringLiteral("edit payment"));
        }),
        .remove = self.bind([](PaymentsPage& page, const PaymentPtr& p) { page.remove(p); }),
        .complete = self.bind([](PaymentsPage& page, const PaymentPtr& p) { page.complete(p); }),
        .cancel = self.bind([](PaymentsPage& page, const PaymentPtr& p) { page.cancel(p); }),
    });
    table_->setEmptyIcon(AppIcon("payments"));

    column->addWidget(filteredListCard(filterBar_, table_));

    column->addSpacing(AppSpacing::s14);
    auto* note = new Tr(u"Payments are manual records. Completed payments update the ledger; "
                        u"scheduled, failed and refunded ones leave balances unchanged. No payment is "
                        u"processed.",
                        AppText::caption());
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);

    // The page as receiver ends the connection when it is destroyed, and store_ keeps the sender
    // alive until then.
    connect(store_.get(), &DemoStore::changed, this, &PaymentsPage::refresh);
    // Left to the end: retranslateTexts runs refresh, which touches the cards, the table and the
    // filter bar, so all of them must exist.
    retranslate(this, [this] { retranslateTexts(); });
}

void PaymentsPage::retranslateTexts()
{
    search_->setHint(u"Search party, method, reference or note");
    // Only the labels depend on the language. The values stay the stored words, since
    // filterPayments compares them with the payment's own status and mode.
    status_->setItems(anyThen(paymentStatuses()),
                      [](const std::optional<QString>& s) { return s ? UiText(*s) : UiText(u"Any status"); });
    method_->setItems(anyThen(paymentModes()), [](const std::optional<QString>& m) {
        return m ? UiText(payModeLabel(*m)) : UiText(u"Any method");
    });
    refresh();
}

// Puts a whole set of filters in place, for the Scheduled card and for clearing. filters_ is
// replaced first, so a control that reports its new value meanwhile finds the other filters
// already there; the refresh at the end covers controls that report nothing.
void PaymentsPage::setFilters(PaymentFilters filters)
{
    filters_ = std::move(filters);
    if (search_->text() != filters_.query)
        search_->setText(filters_.query);
    direction_->setValue(filters_.direction);
    status_->setValue(filters_.status);
    method_->setValue(filters_.method);
    refresh();
}

// Points net_ at the card for this sign, and refresh then sets the figure on that card alone: 500
// received and 800 paid give -300 and show netBelow_.
void PaymentsPage::refreshNetFlowCard(bool negative)
{
    // A figure's accent is fixed when it is made: one card per sign, the other hidden.
    netNegative_ = negative;
    net_ = negative ? netBelow_ : netAbove_;
    netAbove_->setVisible(!negative);
    netBelow_->setVisible(negative);
}

void PaymentsPage::refresh()
{
    const QList<PaymentPtr>& all = store_->payments();
    // Computed from the full list before the filters apply, so a search narrows the table and
    // leaves the figures as they are.
    kpis_ = paymentKpis(all);
    received_->setValue(UiText::asIs(formatMoney(kpis_.received)));
    received_->setCaption(UiText::counted(kpis_.receivedCount, QStringLiteral("%1 completed payment"),
                                          QStringLiteral("%1 completed payments")));
    paid_->setValue(UiText::asIs(formatMoney(kpis_.paid)));
    paid_->setCaption(UiText::counted(kpis_.paidCount, QStringLiteral("%1 completed payment"),
                                      QStringLiteral("%1 completed payments")));
    scheduled_->setValue(UiText::asIs(QString::number(kpis_.scheduledCount)));
    scheduled_->setCaption(UiText(u"%1 planned").arg(formatMoney(kpis_.scheduled)));
    // Must come before the value is set, because it decides which card net_ is. A net flow of
    // exactly 0 is not below zero and stays on the brand-coloured card.
    refreshNetFlowCard(kpis_.netFlow() < Money());
    net_->setValue(UiText::asIs(formatMoney(kpis_.netFlow())));

    // One index serves the filter and the cells, so a row found by its party's name shows that
    // same name. The table receives it before the rows, which look their parties up in it.
    const PartyIndex parties = store_->ledgerSource();
    table_->setParties(parties);
    table_->setRows(filterPayments(all, parties, filters_));

    const bool storeEmpty = all.isEmpty();
    // storeWasEmpty_ starts without a value, which differs from both true and false, so the first
    // refresh sets these texts. Later ones do so only when the store turns empty or stops being
    // empty, and no new button is built for the changes in between.
    if (storeWasEmpty_ != storeEmpty) {
        storeWasEmpty_ = storeEmpty;
        if (storeEmpty) {
            table_->setEmptyTitle(UiText(u"No payments yet"));
            table_->setEmptyMessage(UiText(u"Collect or record a payment to see it here."));
            auto* action = new AppButton(u"Collect payment", AppButtonVariant::primary, AppButtonSize::md);
            action->setObjectName(QStringLiteral("paymentsEmptyCollect"));
            action->setIcon(AppIcon("qr_code_2"));
            action->setOnPressed(UiGuard<PaymentsPage>(this).bind([](PaymentsPage& page) { page.openCollect(); }));
            table_->setEmptyAction(action);
        } else {
            table_->setEmptyTitle(UiText(u"No payments found"));
            table_->setEmptyMessage(UiText(u"Try a different search or clear the filters."));
            table_->setEmptyAction(nullptr);
        }
    }

    if (filters_.isFiltered()) {
        filterBar_->setOnClear(
            UiGuard<PaymentsPage>(this).bind([](PaymentsPage& page) { page.setFilters(PaymentFilters{}); }));
    } else {
        filterBar_->setOnClear({});
    }
}

void PaymentsPage::openCollect()
{
    runDetached(showCollectPayment(this, store_), QStringLiteral("collect payment"));
}

void PaymentsPage::complete(const PaymentPtr& payment)
{
    // Without confirmation; keyed apart from cancel and delete.
    const UiGuard<PaymentsPage> self(this);
    // Completed from the payment's version: pressed again it meets the version the first press
    // made, so it is never completed twice.
    runUiAction(this,
                [store = store_, payment] {
                    // Runs on copies of the store and payment pointers, so the work does not
                    // depend on the page. The intent is made inside it, a new one for each run.
                    return PaymentService::complete(store, payment, std::make_shared<ChangeIntent>());
                },
                {.key = QStringLiteral("complete"), .onSuccess = [self] {
                     // The work may end after the page has gone, so the guard is tested before the
                     // toast.
                     if (self)
                         AppToast::success(self.get(), u"Payment marked as completed.");
                 }});
}

void PaymentsPage::cancel(const PaymentPtr& payment)
{
    ConfirmDialogRequest request{.title = UiText(u"Cancel this payment?"),
                                 .message = UiText(u"The payment is marked as cancelled and will not affect balances."),
                                 .confirmLabel = u"Cancel payment",
                                 .danger = true};
    runDetached(confirmThen(
                    this, std::move(request),
                    [store = store_, payment] { return PaymentService::cancel(store, payment); },
                    u"Payment cancelled."),
                QStringLiteral("cancel payment"));
}

void PaymentsPage::remove(const PaymentPtr& payment)
{
    // A completed payment owns a ledger entry: deleting it moves the balance back.
    const bool completed = payment->status == QLatin1String("Completed");
    // The status picks the wording only; both cases delete by the same call. It is read before the
    // dialog opens, from the payment the row held.
    ConfirmDialogRequest request{.title = UiText(u"Delete payment record?"),
                                 .message = completed
                                     ? UiText(u"This removes the record and its linked ledger entry, so the party "
                                              u"balance changes back.")
                                     : UiText(u"This removes the payment record from your account."),
                                 .confirmLabel = u"Delete",
                                 .danger = true};
    runDetached(confirmThen(
                    this, std::move(request), [store = store_, id = payment->id] { return store->deletePayment(id); },
                    u"Payment deleted."),
                QStringLiteral("delete payment"));
}

// Static and with its arguments by value: the coroutine's frame then owns the guard, the work and
// the texts, which are needed after the caller has returned. The order is ask, check, act, report,
// and declining ends it without a toast.
QCoro::Task<> PaymentsPage::confirmThen(UiGuard<PaymentsPage> page, ConfirmDialogRequest request,
                                        std::function<QCoro::Task<>()> work, UiText done)
{
    auto asking = showConfirmDialog(page.get(), std::move(request));
    const bool confirmed = co_await std::move(asking);
    // The page may have been destroyed while the dialog was open, so its guard is tested here;
    // from this point to the last page.get() nothing suspends, so the pointer stays good.
    if (!confirmed || !page)
        co_return;
    // Cancel and delete share the page's one action at a time; the toast only after success.
    UiActionOptions options;
    options.onSuccess = [page, done] {
        if (page)
            AppToast::success(page.get(), done);
    };
    auto action = runUiAction(page.get(), std::move(work), std::move(options));
    co_await std::move(action);
}

}  // namespace payments

QWidget* paymentsPage(QWidget* parent, std::shared_ptr<DemoStore> store, OpenSectionSlug openSectionSlug)
{
    // Callers get a plain QWidget and need no header of the page. With a parent, Qt deletes the
    // page together with it.
    auto* page = new payments::PaymentsPage(std::move(store), std::move(openSectionSlug), parent);
    return page;
}
