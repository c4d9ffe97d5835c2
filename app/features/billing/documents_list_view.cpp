/*
 * Builds the bills or the estimates section, depending on one flag, and runs its row actions. A
 * store change or a language change ends in refresh(), which takes a new DocumentsModel from the
 * store and then fills the key figures, the status tabs and the table from it. A filter edit only
 * changes filters_ and calls refreshRows(), which filters the model already held. Actions that
 * wait for a dialog or the service run as detached coroutines and check the view again after each
 * wait, since it may be closed by then. The two workspace views at the end wrap the list with the
 * flag set for their kind.
 */
#include "features/billing/documents_list_view.h"

#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/billing/billing.h"
#include "features/billing/billing.h"
#include "features/billing/document_sending.h"
#include "features/billing/documents_table.h"
#include "features/billing/estimate_conversion.h"
#include "features/billing/record_payment.h"
#include "features/common/shown_refresh.h"
#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "state/billing_store.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/fields/app_date_picker_field.h"
#include "ui/fields/app_search_field.h"
#include "ui/filter_bar.h"
#include "ui/kpi_card.h"
#include "ui/kpi_row.h"
#include "ui/list_card.h"
#include "ui/page_header.h"
#include "ui/segmented_tabs.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QVBoxLayout>

namespace billing {
namespace {

constexpr int kSearchWidth = 280;
constexpr int kDateWidth = 150;
// Both date filters share these bounds, so the "from" and "to" fields offer the same range of
// days.
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2100, 1, 1);

AppDatePickerField* dateFilter(const QString& name, const UiText& hint)
{
    auto* field = new AppDatePickerField;
    field->setObjectName(name);
    field->setHint(hint);
    field->setFirstDate(kFirstDay);
    field->setLastDate(kLastDay);
    field->setFixedWidth(kDateWidth);
    return field;
}

// Takes its arguments by value because a coroutine outlives the call that starts it: the copies
// live in its frame, while a reference from the table could be gone after the first wait.
QCoro::Task<> convertFromList(UiGuard<DocumentsListView> list, std::shared_ptr<DemoStore> store, BillPtr estimate)
{
    auto converting = confirmAndConvert(list.get(), store, estimate, false);
    const BillPtr bill = co_await std::move(converting);
    // No bill means that nothing was converted, so there is no success to report. The list is
    // tested as well, because the wait gave it time to be destroyed.
    if (!bill || !list)
        co_return;
    // The toast's button can be pressed much later, so its handler holds its own store and bill
    // and tests the guard once more before it uses the list as a parent.
    AppToast::show(list.get(), UiText(u"Estimate converted to bill %1").arg(bill->number), u"Converted",
                   ToastTone::success,
                   {u"Open bill", [list, store, bill] {
                        if (list)
                            runDetached(showBillDetail(list.get(), store, bill), QStringLiteral("bill detail"));
                    }});
}

// Asks first and deletes only after a yes. Like convertFromList, it owns its copies of the
// arguments for as long as it waits.
QCoro::Task<> removeFromList(UiGuard<DocumentsListView> list, std::shared_ptr<DemoStore> store, BillPtr document)
{
    auto asking = showConfirmDialog(list.get(), deleteConfirmation(*document));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !list)
        co_return;
    // Copied out so that the success message can still name the document once it has been deleted.
    const QString number = document->number;
    UiActionOptions options{.exclusive = false, .onSuccess = [list, number] {
                                if (list)
                                    AppToast::success(list.get(), UiText(u"%1 removed").arg(number), u"Deleted");
                            }};
    // The deletion captures the store and the id rather than the view, so the call to the store
    // does not need the list to be alive. Only the toast in onSuccess does, and it checks.
    auto action = runUiAction(
        list.get(), [store, id = document->id] { return store->deleteBill(id); }, std::move(options));
    co_await std::move(action);
}

}  // namespace

// Creates the widgets from top to bottom without any figures or rows; those come from refresh().
// The kind is fixed here for the life of the view, so texts and icons that depend on it are chosen
// once.
DocumentsListView::DocumentsListView(std::shared_ptr<DemoStore> store, bool estimates, std::function<void()> onSwitch,
                                     QWidget* parent)
    : QWidget(parent), store_(std::move(store)), estimates_(estimates), onSwitch_(std::move(onSwitch))
{
    setObjectName(estimates ? QStringLiteral("section-estimates") : QStringLiteral("section-bills"));
    // Callbacks given to the buttons, tabs and table are bound through this guard and receive the
    // view as an argument, instead of capturing a bare pointer.
    const UiGuard<DocumentsListView> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new PageHeader(estimates ? UiText(u"Estimates") : UiText(u"Bills & invoices"));
    header_->setBreadcrumbs({u"Billing", estimates ? UiText(u"Estimates") : UiText(u"Bills & invoices")});
    header_->setSubtitle(estimates ? UiText(u"Quote customers, then convert accepted estimates into bills.")
                                   : UiText(u"Create, send and collect payment on invoices."));
    auto* other = new AppButton(estimates ? UiText(u"View bills") : UiText(u"View estimates"),
                                AppButtonVariant::secondary, AppButtonSize::md);
    other->setObjectName(QStringLiteral("documentsSwitch"));
    other->setIcon(estimates ? AppIcon("receipt_long") : AppIcon("request_quote"));
    other->setOnPressed(self.bind([](DocumentsListView& view) {
        // The callback may be empty, and calling an empty std::function throws.
        if (view.onSwitch_)
            view.onSwitch_();
    }));
    create_ = new AppButton(estimates ? UiText(u"Create estimate") : UiText(u"Create bill"), AppButtonVariant::primary,
                            AppButtonSize::md);
    create_->setObjectName(QStringLiteral("documentsCreate"));
    create_->setIcon(AppIcon("add"));
    create_->setOnPressed(self.bind([](DocumentsListView& view) { view.create(); }));
    header_->setActions({other, create_});
    column->addWidget(header_);

    column->addSpacing(AppSpacing::s20);
    // The order of the cards is a contract with refreshKpis(), which addresses them by index: for
    // bills, 0 is unpaid, 1 paid, 2 overdue and 3 drafts. Move a card here and its index must
    // change there too.
    if (estimates) {
        kpis_ = new KpiRow({{u"Pending estimates", AppIcon("hourglass_empty"), AppColors::warning},
                            {u"Accepted", AppIcon("thumb_up"), AppColors::success},
                            {u"Converted to bills", AppIcon("published_with_changes"), AppColors::brand},
                            {u"Expired", AppIcon("event_busy"), AppColors::danger}});
    } else {
        kpis_ = new KpiRow({{u"Total unpaid", AppIcon("account_balance_wallet"), AppColors::warning},
                            {u"Total paid", AppIcon("check_circle"), AppColors::success},
                            {u"Overdue", AppIcon("error"), AppColors::danger},
                            {u"Drafts", AppIcon("edit_note"), AppColors::muted}});
    }
    kpis_->setObjectName(QStringLiteral("documentsKpis"));
    column->addWidget(kpis_);

    column->addSpacing(AppSpacing::s20);
    search_ = new AppSearchField;
    search_->setObjectName(QStringLiteral("documentsSearch"));
    search_->setWidth(kSearchWidth);
    // Passing the view as the context object makes Qt drop the connection when the view is
    // destroyed, so capturing "this" is sound here.
    connect(search_, &AppSearchField::changed, this, [this](const QString& text) {
        filters_.search = text;
        refreshRows();
    });
    // The tabs start without options, because their counts need a model; refreshSegments()
    // supplies them. In the callback the status is moved into filters_ first, so the lines after
    // it must read filters_.status and not the emptied argument.
    status_ = new SegmentedTabs<QString>({}, filters_.status, self.bind([](DocumentsListView& view, QString status) {
        view.filters_.status = std::move(status);
        view.status_->setValue(view.filters_.status);
        view.refreshRows();
    }));
    status_->setObjectName(QStringLiteral("documentsStatus"));
    from_ = dateFilter(QStringLiteral("documentsFrom"), u"From date");
    connect(from_, &AppDatePickerField::changed, this, [this](const QDate& day) {
        filters_.from = day;
        refreshRows();
    });
    to_ = dateFilter(QStringLiteral("documentsTo"), u"To date");
    connect(to_, &AppDatePickerField::changed, this, [this](const QDate& day) {
        filters_.to = day;
        refreshRows();
    });
    filterBar_ = new FilterBar({search_, status_, from_, to_});
    filterBar_->setPlain(true);

    // Opening, editing and duplicating start their dialogs right here. Payment and conversion go
    // through the view's own methods, which can refuse a document before any dialog appears.
    table_ = new DocumentsTable(
        estimates,
        DocumentRowActions{
            .open = self.bind([](DocumentsListView& view, const BillPtr& d) {
                runDetached(showBillDetail(&view, view.store_, d), QStringLiteral("bill detail"));
            }),
            .recordPayment = self.bind([](DocumentsListView& view, const BillPtr& d) { view.recordPayment(d); }),
            .convert = self.bind([](DocumentsListView& view, const BillPtr& d) { view.convert(d); }),
            .edit = self.bind([](DocumentsListView& view, const BillPtr& d) {
                InvoiceEditorOptions options{.existing = d};
                runDetached(openInvoiceEditor(&view, view.store_, options), QStringLiteral("invoice editor"));
            }),
            .duplicate = self.bind([](DocumentsListView& view, const BillPtr& d) {
                // Leaves "existing" unset and passes the copied content as a prefill, unlike
                // "edit" above, which hands over the document itself. The kind comes from the
                // section, so a duplicated estimate is again an estimate.
                InvoiceEditorOptions options{.estimate = view.estimates_,
                                             .prefill = BillingStore::duplicateDocument(*view.store_, *d)};
                runDetached(openInvoiceEditor(&view, view.store_, options), QStringLiteral("invoice editor"));
            }),
            .share = self.bind([](DocumentsListView& view, const BillPtr& d) { view.share(d); }),
            .remove = self.bind([](DocumentsListView& view, const BillPtr& d) { view.remove(d); }),
        });
    table_->setEmptyIcon(estimates ? AppIcon("request_quote") : AppIcon("receipt_long"));

    column->addWidget(filteredListCard(filterBar_, table_));

    column->addSpacing(AppSpacing::s14);
    auto* note = new Tr(u"Documents and payments are synchronized with your Mintora account.", AppText::caption());
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);

    // This hook and the next one both lead to refresh(), which writes to kpis_, status_, table_
    // and filterBar_. They must therefore stay below the creation of those widgets.
    new ShownRefresh(this, store_, [this] { refresh(); });
    // A full refresh is needed on a language change, not just new hints: the empty title for a
    // chosen status contains a word that was already translated when the text was built.
    retranslate(this, [this] {
        search_->setHint(u"Search number, customer, item or note");
        from_->setHint(u"From date");
        to_->setHint(u"To date");
        refresh();
    });
}

// The index runs from 0 to 3 in the order given in the constructor; it is passed on without a
// check here.
KpiCard* DocumentsListView::kpi(int index) const
{
    return kpis_->card(index);
}

// Replaces filters_ before touching the fields, so a change handler that runs meanwhile already
// finds the new filters. The closing refreshRows() updates the table whether or not the fields
// signal a change. The model is kept, as filters do not affect what it holds.
void DocumentsListView::setFilters(DocumentFilters filters)
{
    filters_ = std::move(filters);
    if (search_->text() != filters_.search)
        search_->setText(filters_.search);
    status_->setValue(filters_.status);
    from_->setValue(filters_.from);
    to_->setValue(filters_.to);
    refreshRows();
}

// The model is a snapshot, so it is built anew each time. That has to come first: the key figures
// and the segments dereference model_ without testing it.
void DocumentsListView::refresh()
{
    model_.emplace(*store_, estimates_);
    refreshKpis();
    refreshSegments();
    refreshRows();
}

// The figures come from the whole model and not from the filtered rows, so searching or choosing a
// tab leaves them unchanged.
void DocumentsListView::refreshKpis()
{
    if (estimates_) {
        const EstimateKpis k = model_->estimateKpis();
        kpi(0)->setValue(UiText::asIs(formatMoney(k.pending)));
        kpi(0)->setCaption(UiText(u"%1 draft or sent").arg(k.pendingCount));
        kpi(1)->setValue(UiText::asIs(QString::number(k.accepted)));
        kpi(1)->setCaption(UiText::asIs(formatMoney(k.acceptedTotal)));
        kpi(2)->setValue(UiText::asIs(QString::number(k.converted)));
        kpi(3)->setValue(UiText::asIs(QString::number(k.expired)));
        return;
    }
    const BillKpis k = model_->billKpis();
    kpi(0)->setValue(UiText::asIs(formatMoney(k.unpaid)));
    kpi(0)->setCaption(UiText::counted(k.unpaidCount, QStringLiteral("%1 bill"), QStringLiteral("%1 bills")));
    kpi(1)->setValue(UiText::asIs(formatMoney(k.received)));
    // Both forms read the same in English; the suffix keeps the plural a separate text from the
    // singular.
    kpi(1)->setCaption(
        UiText::counted(k.paidInFull, QStringLiteral("%1 paid in full"), QStringLiteral("%1 paid in full [many]")));
    kpi(2)->setValue(UiText::asIs(formatMoney(k.overdue)));
    kpi(2)->setCaption(UiText::counted(k.overdueCount, QStringLiteral("%1 bill"), QStringLiteral("%1 bills")));
    kpi(3)->setValue(UiText::asIs(QString::number(k.drafts)));
}

// Each segment string is both the filter value and the source of the label, so the value stays the
// same in every language. The current status is passed along with the new options to keep the
// selection.
void DocumentsListView::refreshSegments()
{
    QList<SegmentOption<QString>> options;
    for (const QString& segment : statusSegments(estimates_))
        options.append({segment, UiText(segment), std::nullopt, model_->segmentCount(segment)});
    status_->setOptions(std::move(options), filters_.status);
}

void DocumentsListView::refreshRows()
{
    // There is no model before the first refresh(). A filter set that early is already stored in
    // filters_ and takes effect when refresh() calls this method.
    if (!model_)
        return;
    table_->setRows(model_->rows(filters_));

    const EmptyListTexts empty = emptyListTexts(estimates_, model_->hasDocuments(), filters_.status);
    table_->setEmptyTitle(empty.title);
    table_->setEmptyMessage(empty.message);
    // Changes the empty-state button only when the section gains its first document or loses its
    // last, so typing in the search field does not create a new button each time. hadDocuments_
    // starts without a value, which differs from both true and false, so the first pass always
    // gets in. For example, unset to false adds the button, and false to true removes it.
    if (hadDocuments_ != model_->hasDocuments()) {
        hadDocuments_ = model_->hasDocuments();
        if (empty.offersCreate) {
            auto* action = new AppButton(estimates_ ? UiText(u"Create estimate") : UiText(u"Create bill"),
                                         AppButtonVariant::primary, AppButtonSize::md);
            action->setObjectName(QStringLiteral("documentsEmptyCreate"));
            action->setIcon(AppIcon("add"));
            action->setOnPressed(UiGuard<DocumentsListView>(this).bind([](DocumentsListView& view) { view.create(); }));
            table_->setEmptyAction(action);
        } else {
            table_->setEmptyAction(nullptr);
        }
    }

    // The clear action exists only while a filter is set. It goes through setFilters() so that the
    // fields and tabs are reset together with the rows.
    if (filters_.isFiltered()) {
        filterBar_->setOnClear(
            UiGuard<DocumentsListView>(this).bind([](DocumentsListView& view) { view.setFilters(DocumentFilters{}); }));
    } else {
        filterBar_->setOnClear({});
    }
}

// Shared by the header button and the button of the empty table; the section's kind decides what
// the editor creates.
void DocumentsListView::create()
{
    InvoiceEditorOptions options{.estimate = estimates_};
    runDetached(openInvoiceEditor(this, store_, options), QStringLiteral("invoice editor"));
}

void DocumentsListView::recordPayment(const BillPtr& bill)
{
    // A refusal carries its own text: it is shown as information and the payment dialog is not
    // opened.
    if (const std::optional<UiText> refusal = recordPaymentRefusal(*bill)) {
        AppToast::info(this, *refusal);
        return;
    }
    runDetached(showRecordPayment(this, store_, bill), QStringLiteral("record payment"));
}

void DocumentsListView::convert(const BillPtr& estimate)
{
    // Checked before the coroutine starts, so an estimate that was already converted never reaches
    // the confirmation.
    if (const std::optional<UiText> refusal = convertRefusal(*estimate)) {
        AppToast::info(this, *refusal);
        return;
    }
    runDetached(convertFromList(this, store_, estimate), QStringLiteral("convert estimate"));
}

// Has no refusal check; the confirmation inside removeFromList() is the only step before the
// deletion.
void DocumentsListView::remove(const BillPtr& document)
{
    runDetached(removeFromList(this, store_, document), QStringLiteral("delete document"));
}

void DocumentsListView::share(const BillPtr& document)
{
    // Dereferencing copies the whole bill into the coroutine, so it works on the document as it
    // was at the click.
    runDetached(shareListedDocument(this, store_, *document), QStringLiteral("share document"));
}

namespace {

// Without margins the list fills the workspace view to its edges.
QVBoxLayout* frame(QWidget* view)
{
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

}  // namespace

// The list is created without a parent; adding it to the layout makes this view its parent and so
// its owner.
BillsWorkspaceView::BillsWorkspaceView(std::shared_ptr<DemoStore> store, std::function<void()> openEstimates,
                                       QWidget* parent)
    : QWidget(parent), list_(new DocumentsListView(std::move(store), false, std::move(openEstimates)))
{
    frame(this)->addWidget(list_);
}

// Same construction as for bills, with the flag set to true for estimates.
EstimatesWorkspaceView::EstimatesWorkspaceView(std::shared_ptr<DemoStore> store, std::function<void()> openBills,
                                               QWidget* parent)
    : QWidget(parent), list_(new DocumentsListView(std::move(store), true, std::move(openBills)))
{
    frame(this)->addWidget(list_);
}

}  // namespace billing

// The parent owns the returned view; with a null parent that duty falls to the caller.
QWidget* billsWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store, std::function<void()> openEstimates)
{
    return new billing::BillsWorkspaceView(std::move(store), std::move(openEstimates), parent);
}

// The counterpart for estimates, with the same ownership.
QWidget* estimatesWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store, std::function<void()> openBills)
{
    return new billing::EstimatesWorkspaceView(std::move(store), std::move(openBills), parent);
}
