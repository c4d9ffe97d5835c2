/*
 * Builds the search tab and runs its searches: a mode picks the field and the request, the answer
 * arrives in a coroutine, and the results area is rebuilt from the panel's state. The members
 * busy_, error_, searched_ and results_ are that state; whoever changes them then calls
 * refreshState(), which redraws the button, the notice and the results. A generation number from
 * loads_ ties each answer to the search that asked for it. The three figures and the customer
 * names come from the store and follow its change signal, apart from any search.
 */
#include "features/defaulters/defaulter_search.h"

#include "api/api_client.h"
#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/defaulters/defaulters_model.h"
#include "i18n/i18n.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_panel.h"
#include "ui/empty_state.h"
#include "ui/fields/app_text_field.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/glyph.h"
#include "ui/fields/input_filter.h"
#include "ui/inline_notice.h"
#include "ui/kpi_card.h"
#include "ui/kpi_row.h"
#include "ui/money_text.h"
#include "ui/status_badge.h"
#include "ui/table/app_table.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace defaulters {
namespace {

constexpr int kFieldGlyph = 18;
// These four columns have fixed widths, while the customer column flexes and takes the space that
// is left.
constexpr qreal kSeverityWidth = 92;
constexpr qreal kOverdueWidth = 90;
constexpr qreal kStatusWidth = 110;
constexpr qreal kAmountWidth = 100;

QWidget* howItWorks()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    const std::pair<AppIcon, QString> lines[] = {
        {AppIcon("search"), trKey(QStringLiteral("Search by name, phone or Aadhaar"))},
        {AppIcon("report"), trKey(QStringLiteral("See reports you have filed"))},
        {AppIcon("shield"), trKey(QStringLiteral("Track outstanding dues at a glance"))},
    };
    for (const auto& [icon, text] : lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(AppSpacing::s10);
        row->addWidget(new Glyph(icon, kFieldGlyph, AppColors::brand));
        // Stretch 1 gives the label the width beside the glyph, and word wrap lets a long
        // translation run over several lines.
        auto* label = new Tr(UiText(text), AppText::body());
        label->setWordWrap(true);
        row->addWidget(label, 1);
        column->addLayout(row);
    }
    // Keeps the lines together at the top when the panel is taller than they are.
    column->addStretch(1);
    return body;
}

}  // namespace

DefaulterSearchPanel::DefaulterSearchPanel(std::shared_ptr<DemoStore> store, OpenReport onOpenReport, Declare onDeclare,
                                           QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      onOpenReport_(std::move(onOpenReport)),
      onDeclare_(std::move(onDeclare))
{
    setObjectName(QStringLiteral("defaulterSearch"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    form_ = new QWidget;
    // The scope is attached to the form widget, under which each later field is placed; run()
    // reaches it through FormScope::of(field_).
    new FormScope(form_);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(AppSpacing::s14);
    modes_ = new SegmentedTabs<SearchMode>(
        {SegmentOption<SearchMode>{SearchMode::name, u"Name", AppIcon("badge")},
         SegmentOption<SearchMode>{SearchMode::phone, u"Phone", AppIcon("phone")},
         SegmentOption<SearchMode>{SearchMode::aadhaar, u"Aadhaar", AppIcon("fingerprint")}},
        SearchMode::name, [this](SearchMode mode) { setMode(mode); });
    modes_->setObjectName(QStringLiteral("defaulterSearchModes"));
    auto* modesRow = new QHBoxLayout;
    modesRow->addWidget(modes_);
    modesRow->addStretch(1);
    formColumn->addLayout(modesRow);
    // Kept as a member because rebuildField() puts each new field into this row, to the left of
    // the button.
    fieldRow_ = new QHBoxLayout;
    fieldRow_->setSpacing(AppSpacing::s10);
    search_ = new AppButton(u"Search", AppButtonVariant::primary, AppButtonSize::md);
    search_->setObjectName(QStringLiteral("defaulterSearchRun"));
    search_->setIcon(AppIcon("search"));
    fieldRow_->addWidget(search_, 0, Qt::AlignTop);
    formColumn->addLayout(fieldRow_);

    panel_ = new AppPanel(UiText(), form_);
    auto* info = new AppPanel(u"How defaulter search works", howItWorks());
    auto* top = new QHBoxLayout;
    top->setSpacing(AppSpacing::s16);
    top->addWidget(panel_, 3);
    top->addWidget(info, 2);
    column->addLayout(top);

    auto* figures = new KpiRow({
        {UiText(u"My reports"), AppIcon("report"), AppColors::danger},
        {UiText(u"Resolved"), AppIcon("check_circle"), AppColors::success},
        {UiText(u"Outstanding"), AppIcon("account_balance_wallet"), AppColors::info},
    });
    // The order here is fixed by refreshFigures(), which writes to the cards by index: 0 all
    // reports, 1 settled, 2 money owed.
    kpis_ = {figures->card(0), figures->card(1), figures->card(2)};
    column->addWidget(figures);

    notice_ = new InlineNotice(UiText(), BadgeTone::danger);
    notice_->setObjectName(QStringLiteral("defaulterSearchError"));
    notice_->hide();
    column->addWidget(notice_);
    resultsHost_ = new QVBoxLayout;
    resultsHost_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(resultsHost_);
    column->addStretch(1);

    // These calls come last because they use widgets made above: rebuildField() needs panel_ and
    // fieldRow_, refreshState() needs search_, notice_ and resultsHost_, and refreshFigures()
    // needs kpis_.
    rebuildField();
    refreshState();
    refreshFigures();
    // Passing this as the context ends the connection when the panel is destroyed, so the lambda
    // cannot run on a dead panel. The rows handed to the table are the same records; only what the
    // cells look up in the store may differ.
    connect(store_.get(), &DemoStore::changed, this, [this] {
        refreshFigures();
        // Names follow the shop's parties.
        if (table_)
            table_->setRows(results_);
    });
}

// An index outside the list gives null, since QList::value() returns a default-constructed pointer
// there.
KpiCard* DefaulterSearchPanel::kpi(int index) const
{
    return kpis_.value(index);
}

void DefaulterSearchPanel::setMode(SearchMode mode)
{
    // Dropping the load makes a search still under way lose its claim. Its coroutine then returns
    // before reaching its own reset of busy_, so the flag has to be cleared here; otherwise run()
    // would refuse every later search.
    loads_.drop();
    busy_ = false;
    error_.reset();
    mode_ = mode;
    searched_ = false;
    results_.clear();
    // Keeps the tabs in step when the mode is set from code and not by a click on them.
    modes_->setValue(mode);
    rebuildField();
    refreshState();
}

// Sets everything that depends on the mode: hint, keyboard, filters, length limit, validator and
// the panel's title and subtitle. In the constructor's call field_ is still null, and deleting
// null does nothing.
void DefaulterSearchPanel::rebuildField()
{
    // A fresh field per mode: no text or message carries over.
    // Gone at once: the form must not validate the old field with the new one.
    delete field_;
    field_ = new AppTextField;
    field_->setObjectName(QStringLiteral("defaulterSearchField"));
    field_->setPrefixIcon(AppIcon("search"));
    // A local copy lets the validator capture the mode by value, so it needs no access to the
    // panel and stays tied to the mode its field was built for.
    const SearchMode mode = mode_;
    switch (mode) {
    case SearchMode::name:
        field_->setHint(u"Enter person's name");
        field_->setKeyboardType(KeyboardType::name);
        break;
    case SearchMode::phone:
        field_->setHint(u"Enter 10-digit mobile number");
        field_->setKeyboardType(KeyboardType::number);
        field_->setInputFilters({InputFilters::digitsOnly()});
        field_->setMaxLength(10);
        break;
    case SearchMode::aadhaar:
        field_->setHint(u"Enter 12-digit Aadhaar number");
        field_->setKeyboardType(KeyboardType::number);
        field_->setInputFilters({InputFilters::digitsOnly()});
        field_->setMaxLength(12);
        break;
    }
    field_->setValidator([mode](const QString& text) { return searchFieldError(mode, text); });
    connect(field_, &AppTextField::submitted, this, [this] { run(); });
    // Index 0 places the field before the button, and stretch 1 gives it the spare width of the
    // row.
    fieldRow_->insertWidget(0, field_, 1);
    if (isCheckMode(mode)) {
        panel_->titleLabel()->setText(u"Check before you give credit");
        panel_->setSubtitle(u"Check active reports across Mintora shopkeepers using a phone or Aadhaar number.");
    } else {
        panel_->titleLabel()->setText(u"Search your defaulter reports");
        panel_->setSubtitle(u"Quickly find a defaulter report you filed earlier.");
    }
}

void DefaulterSearchPanel::run()
{
    // The busy test comes first, so pressing Enter during a search neither starts a second one nor
    // shows validation messages.
    if (busy_ || !FormScope::of(field_)->validate())
        return;
    const SearchRequest request = searchRequest(mode_, field_->text());
    // The number identifies this search; search() hands it back after the wait to learn whether
    // its answer is still wanted.
    const quint64 generation = loads_.start();
    busy_ = true;
    error_.reset();
    // Hides the previous results while the new search runs. The old records stay in results_ until
    // an answer or a mode change replaces them, so searched_ decides whether they are shown.
    searched_ = false;
    refreshState();
    runDetached(search(this, request, generation), QStringLiteral("defaulter search"));
}

// Static, with a QPointer in place of this, because the panel may be destroyed while the request
// is pending. The parameters are taken by value, so they live in the coroutine's own frame after
// run() has returned.
QCoro::Task<> DefaulterSearchPanel::search(QPointer<DefaulterSearchPanel> panel, SearchRequest request,
                                           quint64 generation)
{
    // The outcome is gathered in locals, since the panel may not be touched until the check after
    // the wait. A failed request and an unreadable answer both end in the catch and are shown in
    // the same way.
    std::optional<QList<DefaulterPtr>> results;
    std::optional<QString> error;
    try {
        auto asking = ApiClient::instance().get(request.path, request.query);
        const QJsonValue data = co_await std::move(asking);
        results = readSearchResults(data, request.listKey);
    } catch (const std::exception& failure) {
        error = failureText(failure);
    }
    // Overtaken by a newer search or a mode change, or the tab was left: the answer is dropped.
    if (!LatestLoad::wins(panel, &DefaulterSearchPanel::loads_, generation))
        co_return;
    // There is no further suspension after the check, so the panel can be used directly from here
    // on.
    if (results) {
        panel->results_ = std::move(*results);
        panel->searched_ = true;
    } else {
        panel->error_ = error;
    }
    // Cleared for success and failure alike, and before refreshState(), which reads it to give the
    // button its label and action back.
    panel->busy_ = false;
    panel->refreshState();
}

// Reads the store's own reports, never results_, so searching leaves these figures unchanged.
void DefaulterSearchPanel::refreshFigures()
{
    const ReportKpis kpis = reportKpis(store_->defaulters());
    kpis_[0]->setValue(UiText::asIs(QString::number(kpis.all)));
    kpis_[1]->setValue(UiText::asIs(QString::number(kpis.settled)));
    kpis_[2]->setValue(UiText::asIs(formatMoney(kpis.owed)));
}

void DefaulterSearchPanel::refreshState()
{
    search_->setLabel(busy_ ? UiText(u"Searching…") : UiText(u"Search"));
    // An empty function leaves the button without an action during a search; the field's submitted
    // signal is still connected, which is why run() tests busy_ as well.
    search_->setOnPressed(busy_ ? std::function<void()>() : std::function<void()>([this] { run(); }));
    notice_->setMessage(UiText(error_.value_or(QString())));
    notice_->setVisible(error_.has_value());
    showResults();
}

void DefaulterSearchPanel::showResults()
{
    // deleteLater() keeps the old view alive until control is back in the event loop, so it is
    // hidden first and does not show beside its successor. Both pointers are cleared together
    // because table_ lies inside that view, and the store's change handler would otherwise use a
    // deleted table.
    if (resultsView_) {
        resultsView_->hide();
        resultsView_->deleteLater();
        resultsView_ = nullptr;
        table_ = nullptr;
    }
    // While a search runs, after a failure or after a mode change, the area stays empty.
    if (!searched_)
        return;
    resultsView_ = results_.isEmpty() ? emptyResults() : resultsTable();
    resultsHost_->addWidget(resultsView_);
}

QWidget* DefaulterSearchPanel::emptyResults()
{
    const bool check = isCheckMode(mode_);
    auto* empty = new EmptyState(check ? UiText(u"No defaulter reports found for this number")
                                       : UiText(u"No matching reports found"),
                                 check ? AppIcon("verified_user") : AppIcon("search_off"));
    empty->setMessage(check ? UiText(u"No active reports match this search. This does not establish creditworthiness.")
                            : UiText(u"Check the spelling or try a different name."));
    if (onDeclare_) {
        auto* declare = new AppButton(u"Declare a defaulter", AppButtonVariant::secondary, AppButtonSize::md);
        declare->setObjectName(QStringLiteral("defaulterSearchDeclare"));
        declare->setIcon(AppIcon("person_add"));
        // The callback is copied into the lambda, so the button does not depend on the panel;
        // nullopt means that no customer is preselected.
        declare->setOnPressed([declare = onDeclare_] { declare(std::nullopt); });
        empty->setAction(declare);
    }
    auto* card = new AppCard(empty);
    card->setObjectName(QStringLiteral("defaulterSearchEmpty"));
    return card;
}

QWidget* DefaulterSearchPanel::resultsTable()
{
    const bool check = isCheckMode(mode_);
    // The customer cell's lambda holds its own shared pointer, which keeps the store alive for as
    // long as the table can ask for cells.
    const std::shared_ptr<DemoStore> store = store_;
    QList<AppColumn<DefaulterPtr>> columns;
    columns.append({.label = u"Customer",
                    .cell =
                        [store, check](const DefaulterPtr& r) {
                            const PartyPtr party = store->partyFor(r->partyId);
                            TableCell cell;
                            cell.text = resultCustomerName(*r, party);
                            cell.style = AppText::bodyStrong();
                            // A check can return reports filed by others, so the second line names
                            // who reported; a name search shows the phone of the shop's party, or
                            // nothing when there is none.
                            if (check) {
                                const QJsonValue by = r->raw.value(QStringLiteral("reportedBy"));
                                // A missing key reads as undefined and an explicit null as null;
                                // both lead to the general wording.
                                cell.secondary = by.isUndefined() || by.isNull()
                                    ? trText(QStringLiteral("A Mintora shopkeeper"))
                                    : json::str(by);
                            } else {
                                cell.secondary = party ? party->phone : QString();
                            }
                            return cell;
                        },
                    .flex = 3});
    columns.append({.label = u"Severity",
                    .cell =
                        [](const DefaulterPtr& r) {
                            return TableCell::badge(UiText(r->severity), searchSeverityTone(r->severity));
                        },
                    .width = kSeverityWidth});
    columns.append({.label = u"Overdue",
                    .cell =
                        [](const DefaulterPtr& r) {
                            return TableCell::plain(trText(QStringLiteral("%1 days")).arg(r->daysOverdue));
                        },
                    .width = kOverdueWidth});
    columns.append({.label = u"Status",
                    .cell =
                        [](const DefaulterPtr& r) {
                            return TableCell::badge(UiText(statusLabel(r->status)), searchStatusTone(r->status));
                        },
                    .width = kStatusWidth});
    columns.append(
        {.label = u"Amount due",
         .cell =
             [](const DefaulterPtr& r) { return TableCell::styled(formatMoney(r->dueAmount), AppText::bodyStrong()); },
         .width = kAmountWidth,
         .alignment = Qt::AlignRight | Qt::AlignVCenter});
    auto* table = new AppTable<DefaulterPtr>(std::move(columns), results_);
    // Remembered so that a change in the store can hand the rows over again without rebuilding the
    // view.
    table_ = table;
    table->setObjectName(QStringLiteral("defaulterSearchResults"));
    table->setOnRowTap([open = onOpenReport_](const DefaulterPtr& r) {
        // A row without an id opens nothing.
        if (open && !r->id.isEmpty())
            open(r);
    });
    auto* panel = new AppPanel(check ? UiText(u"Defaulter reports found") : UiText(u"Search results"), table);
    panel->setBodyPadding(QMargins());
    // The count is fixed when the view is built, three records giving "3 found". It stays right
    // because each change of results_ is followed by refreshState(), which builds a new view. A
    // hit in a check is a warning about the person, hence the danger tone.
    auto* count =
        new StatusBadge(UiText(u"%1 found").arg(qint64(results_.size())), check ? BadgeTone::danger : BadgeTone::info);
    panel->setTrailing(count);
    return panel;
}

}  // namespace defaulters
