/*
 * Turns pasted contact lines into a checked list the user can tick, then sends the ticked ones out
 * and previews again. The model holds the kind, the candidates, the selection and the import
 * progress, while the source and search texts live in their fields. Handlers change the model and
 * then call refresh(), which writes its state back to the widgets. Table rows are positions in the
 * model's candidate list, so a position means something only until that list is replaced. An
 * import runs as a coroutine that can outlive the page, and importing() holds off changes to the
 * kind and the selection until it ends.
 */
#include "features/contacts/party_import_page.h"

#include "features/contacts/contact_import.h"
#include "features/contacts/contacts.h"
#include "features/contacts/sample_contacts.h"
#include "i18n/i18n.h"
#include "state/change_intent.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_panel.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/filter_bar.h"
#include "ui/page_header.h"
#include "ui/status_badge.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"
#include "ui/wide_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace contacts {

namespace {

// The row and eventFilter() both use this width, so the layout and the source panel's width switch
// at the same point.
constexpr int kWide = 900;
constexpr int kSourceWidth = 340;
constexpr int kSearchWidth = 220;
constexpr int kCheckColumn = 36;
constexpr int kOpeningColumn = 96;

// An action only while `enabled`: the kit's buttons are inert without one.
void setAction(AppButton* button, bool enabled, std::function<void()> action)
{
    // refresh() passes through here on each run, so an action taken away for an import comes back
    // with the first refresh after it ends.
    button->setOnPressed(enabled ? std::move(action) : std::function<void()>());
}

}  // namespace

PartyImportPage::PartyImportPage(std::shared_ptr<DemoStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), importChanges_(std::make_shared<ChangeIntents>())
{
    setObjectName(QStringLiteral("section-importContacts"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s20);

    header_ = new PageHeader(u"Import customers", this);
    header_->setSubtitle(u"Add many contacts at once. Paste a list, review it, then import the ones you want.");
    header_->setBreadcrumbs({u"Khata", u"Import contacts"});
    column->addWidget(header_);

    auto* row = new WideRow(kWide, AppSpacing::s16);
    // Stretch 0 against 1 hands the width left beside the source panel to the preview.
    row->addWidget(buildSourcePanel(), 0);
    row->addWidget(buildPreviewPanel(), 1);
    // Installed only after both panels exist, because eventFilter() uses sourcePanel_ without a
    // check.
    row->installEventFilter(this);
    column->addWidget(row);
    column->addStretch(1);

    // Runs now, and again when the language changes: the composed texts are rebuilt.
    retranslate(this, [this] {
        source_->setLabel(u"Paste contacts");
        source_->setHint(u"Name, phone, opening balance, note");
        source_->setHelper(
            u"One contact per line. Comma or tab separated. A header row is optional. Only name and phone "
            u"are required.");
        search_->setHint(u"Search contacts");
        // This first run touches widgets from both panels, so they must be built before
        // retranslate() is called.
        refresh();
    });
}

bool PartyImportPage::eventFilter(QObject* watched, QEvent* event)
{
    // Side by side the source panel keeps its width; stacked it takes the row's.
    if (event->type() == QEvent::Resize) {
        // The constructor installs the filter on the row alone, which is a widget, so the cast
        // holds. A width of 900 already counts as side by side, 899 as stacked.
        if (static_cast<QWidget*>(watched)->width() >= kWide) {
            sourcePanel_->setFixedWidth(kSourceWidth);
        } else {
            // setFixedWidth() sets the minimum and the maximum alike, so both have to be lifted
            // before the panel can stretch again.
            sourcePanel_->setMinimumWidth(0);
            sourcePanel_->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* PartyImportPage::buildSourcePanel()
{
    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(AppSpacing::s12);

    // model_ is a member and is constructed before the constructor's body runs, so its kind can
    // already pick the starting tab.
    kindTabs_ = new SegmentedTabs<PartyKind>({{PartyKind::customer, u"Customers"}, {PartyKind::supplier, u"Suppliers"}},
                                             model_.kind(), [this](PartyKind kind) { chooseKind(kind); });
    kindTabs_->setObjectName(QStringLiteral("importKind"));
    lines->addWidget(kindTabs_);

    source_ = new AppTextField;
    source_->setObjectName(QStringLiteral("importSource"));
    source_->setLines(10, 8);
    lines->addWidget(source_);

    message_ = new Tr(UiText(), AppText::caption().withColor(AppColors::danger));
    message_->setObjectName(QStringLiteral("importMessage"));
    message_->setWordWrap(true);
    lines->addWidget(message_);

    // These three buttons start without an action. The refresh() at the end of construction
    // supplies it.
    preview_ = new AppButton(u"Preview list", AppButtonVariant::primary, AppButtonSize::md);
    preview_->setObjectName(QStringLiteral("importPreview"));
    preview_->setIcon(AppIcon("visibility", IconStyle::outlined));
    sample_ = new AppButton(u"Use sample contacts", AppButtonVariant::secondary, AppButtonSize::md);
    sample_->setObjectName(QStringLiteral("importSample"));
    sample_->setIcon(AppIcon("contacts", IconStyle::outlined));
    clear_ = new AppButton(u"Clear", AppButtonVariant::ghost, AppButtonSize::md);
    clear_->setObjectName(QStringLiteral("importClear"));
    auto* buttons = new FilterBar({preview_, sample_, clear_});
    buttons->setPlain(true);
    lines->addWidget(buttons);

    auto* note = new Tr(u"Paste contacts or CSV rows here. Selected contacts will be imported into your account.",
                        AppText::caption());
    note->setWordWrap(true);
    lines->addWidget(note);

    sourcePanel_ = new AppPanel(u"Contact list", body);
    sourcePanel_->setObjectName(QStringLiteral("importSourcePanel"));
    sourcePanel_->setSubtitle(u"Import into");
    return sourcePanel_;
}

QWidget* PartyImportPage::buildPreviewPanel()
{
    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(AppSpacing::s12);

    search_ = new AppSearchField;
    search_->setObjectName(QStringLiteral("importSearch"));
    search_->setWidth(kSearchWidth);
    // Searching narrows the view and leaves the selection alone. Ticked rows that the search hides
    // are still imported, since startImport() does not look at the search text.
    connect(search_, &AppSearchField::changed, this, [this] { refresh(); });
    selectAll_ = new AppButton(u"Select all", AppButtonVariant::secondary, AppButtonSize::sm);
    selectAll_->setObjectName(QStringLiteral("importSelectAll"));
    readyBadge_ = new StatusBadge(UiText(), BadgeTone::success);
    readyBadge_->setObjectName(QStringLiteral("importReadyCount"));
    duplicateBadge_ = new StatusBadge(UiText(), BadgeTone::warning);
    duplicateBadge_->setObjectName(QStringLiteral("importDuplicateCount"));
    fixBadge_ = new StatusBadge(UiText(), BadgeTone::danger);
    fixBadge_->setObjectName(QStringLiteral("importFixCount"));
    import_ = new AppButton(UiText(), AppButtonVariant::primary, AppButtonSize::md);
    import_->setObjectName(QStringLiteral("importRun"));
    import_->setIcon(AppIcon("download_done"));
    auto* bar = new FilterBar({search_, selectAll_, readyBadge_, duplicateBadge_, fixBadge_});
    bar->setPlain(true);
    bar->setTrailing(import_);
    lines->addWidget(bar);

    // The rows are plain ints, and the cells made in columns() look up the candidate behind each
    // one.
    table_ = new AppTable<int>(columns(), {});
    table_->setObjectName(QStringLiteral("importTable"));
    table_->setDense(true);
    table_->setEmptyIcon(AppIcon("contacts", IconStyle::outlined));
    table_->setOnRowTap([this](const int& position) { toggleRow(position); });
    lines->addWidget(table_);
    return new AppCard(body);
}

QList<AppColumn<int>> PartyImportPage::columns()
{
    // The written return type keeps this a reference. Without it the lambda would return a copy of
    // the candidate for each lookup.
    const auto at = [this](int position) -> const ImportCandidate& { return model_.candidates()[position]; };
    QList<AppColumn<int>> columns;

    AppColumn<int> check;
    check.cell = [this, at](const int& p) {
        // The enabled state is fixed when the cell is made, so the callback asks importing() again
        // before it changes the selection.
        return TableCell::checkbox(model_.isSelected(p), at(p).ready() && !model_.importing(), [this, p](bool ticked) {
            if (model_.importing())
                return;
            model_.setSelected(p, ticked);
            refresh();
        });
    };
    check.flex = 0;
    check.width = kCheckColumn;
    check.shape = TableCellShape{.check = true};
    columns.append(check);

    AppColumn<int> name;
    name.label = u"Name";
    name.flex = 3;
    name.cell = [at](const int& p) {
        const ImportCandidate& c = at(p);
        TableCell cell =
            TableCell::styled(c.name.isEmpty() ? CellText(u"(no name)") : CellText(c.name), AppText::bodyStrong());
        return cell;
    };
    name.shape = TableCellShape{.style = AppText::bodyStrong()};
    columns.append(name);

    AppColumn<int> phone;
    phone.label = u"Phone";
    phone.flex = 2;
    // Only a row that passed the checks shows phone; the others show rawPhone, so the user can see
    // what was read from the list.
    phone.cell = [at](const int& p) { return TableCell::plain(at(p).ready() ? at(p).phone : at(p).rawPhone); };
    phone.shape = TableCellShape{};
    columns.append(phone);

    AppColumn<int> opening;
    opening.label = u"Opening";
    opening.flex = 0;
    opening.width = kOpeningColumn;
    opening.alignment = Qt::AlignRight | Qt::AlignVCenter;
    opening.cell = [at](const int& p) {
        // An opening of 1500 is formatted as money, while zero and anything below it give the
        // muted dash.
        const Money value = at(p).opening;
        return value > Money() ? TableCell::styled(formatMoney(value), AppText::bodyStrong())
                               : TableCell::styled(QStringLiteral("-"), AppText::body().withColor(AppColors::muted));
    };
    opening.shape = TableCellShape{.style = AppText::bodyStrong()};
    columns.append(opening);

    AppColumn<int> status;
    status.label = u"Status";
    status.flex = 3;
    status.cell = [at](const int& p) {
        const ImportCandidate& c = at(p);
        if (c.ready())
            return TableCell::badge(UiText(QStringLiteral("Ready to import")), BadgeTone::success, true);
        // Relies on the model setting an error for each candidate that is not ready, because it is
        // dereferenced without a check. errorArg fills the error's placeholder when there is one.
        const UiText error = c.errorArg.isEmpty() ? UiText(*c.error) : UiText(*c.error).arg(c.errorArg);
        // A duplicate gets the warning tone and other errors the danger tone, the same split as
        // the count badges above the table.
        return TableCell::badge(error, c.duplicate() ? BadgeTone::warning : BadgeTone::danger, true);
    };
    status.shape = TableCellShape{.badge = true};
    columns.append(status);
    return columns;
}

// Has no effect during an import, whose rows are already being sent under the earlier kind.
// Otherwise an existing preview is made again from the field's present text, so edits since the
// last preview are picked up too.
void PartyImportPage::chooseKind(PartyKind kind)
{
    if (model_.importing())
        return;
    model_.setKind(kind);
    // The rows are compared with the other kind's parties.
    if (model_.previewed())
        model_.preview(source_->text(), store_->parties());
    refresh();
}

void PartyImportPage::preview()
{
    model_.preview(source_->text(), store_->parties());
    refresh();
}

void PartyImportPage::useSample()
{
    // The text has to be in the field first, because preview() reads it from there.
    source_->setText(sampleContacts());
    preview();
}

void PartyImportPage::clearAll()
{
    source_->setText(QString());
    search_->setText(QString());
    // Emptying the fields does not touch the candidates; without this call the old rows would stay
    // in the table.
    model_.clear();
    refresh();
}

void PartyImportPage::toggleVisible()
{
    // Works on the rows the search leaves, not on the whole list. With five ready rows in view and
    // three of them ticked, the first press ticks all five and the next one unticks them.
    const QList<int> visible = model_.visible(search_->text());
    model_.selectReady(visible, !model_.allReadySelected(visible));
    refresh();
}

void PartyImportPage::toggleRow(int position)
{
    // A tap can land on a row whose checkbox is disabled, so the conditions that disable it are
    // checked here as well.
    if (model_.importing() || !model_.candidates()[position].ready())
        return;
    model_.setSelected(position, !model_.isSelected(position));
    refresh();
}

void PartyImportPage::startImport()
{
    const QList<int> positions = model_.selectedInOrder();
    if (positions.isEmpty() || model_.importing())
        return;
    // Candidates are copied out instead of passing positions, which would point at other contacts
    // once the list is replaced.
    QList<ImportCandidate> rows;
    for (int p : positions)
        rows.append(model_.candidates()[p]);
    // Must come before refresh(), so that the refresh already sees importing() as true and takes
    // the buttons' actions away. The row count becomes the total in the progress label.
    model_.startImport(int(rows.size()));
    refresh();
    // The kind is the one chosen now, whatever happens to the switch meanwhile.
    runUiAction(this, [this, rows = std::move(rows), kind = model_.kind()] { return runImport(rows, kind); });
}

// Takes its rows and kind by value, so they live in the coroutine's frame and stay valid across
// each co_await. The page may be destroyed while it is suspended, so the page is reached through
// the guard after that.
QCoro::Task<> PartyImportPage::runImport(QList<ImportCandidate> rows, PartyKind kind)
{
    const UiGuard<PartyImportPage> page(this);
    // store_ goes away with the page, and this copy keeps the store alive for the reload below.
    const std::shared_ptr<DemoStore> store = store_;
    // Whatever the outcome, the page takes input again.
    struct EndImport {
        UiGuard<PartyImportPage> page;
        // Runs at the normal end, at the early co_return and when an exception leaves the
        // coroutine. On the normal path that is after the toast, so preview() below still
        // refreshes with importing() true, and the refresh here is the one that gives the buttons
        // back.
        ~EndImport()
        {
            if (page) {
                page->model_.endImport();
                page->refresh();
            }
        }
    } end{page};

    // Named, not a temporary inside the co_await: g++ 12 destroys such temporaries twice.
    std::function<void(int)> onSent = [page](int sent) {
        if (page) {
            // The number is added to the running count: 20 added to an empty count of 50 rows
            // makes the button read "Importing 20/50...".
            page->model_.addDone(sent);
            page->refresh();
        }
    };
    const ImportOutcome outcome = co_await sendContacts(std::move(rows), kind, importChanges_, std::move(onSent));
    // Stands before the page check, so the store is reloaded for its other users even when the
    // page has closed. It must also precede preview(), which compares the rows with the store's
    // parties.
    co_await store->refresh();
    if (!page)
        co_return;
    page->preview();
    // One refusal is enough for the error toast, even if other contacts were added. With five
    // refusals the first three are spelt out; with two, mid() returns just those.
    if (!outcome.refusals.isEmpty()) {
        AppToast::error(page.get(),
                        UiText(u"%1 added, %2 duplicates skipped. %3")
                            .arg(outcome.created)
                            .arg(outcome.duplicates)
                            .arg(outcome.refusals.mid(0, 3).join(QStringLiteral("; "))));
    } else {
        AppToast::success(page.get(),
                          UiText(u"%1 added, %2 duplicates skipped").arg(outcome.created).arg(outcome.duplicates),
                          u"Import complete");
    }
}

void PartyImportPage::refresh()
{
    const bool importing = model_.importing();
    header_->titleLabel()->setText(model_.kind() == PartyKind::customer ? UiText(u"Import customers")
                                                                        : UiText(u"Import suppliers"));
    // Puts the switch back on the model's kind, so a choice that chooseKind() turned down does not
    // stay shown.
    kindTabs_->setValue(model_.kind());
    message_->setText(UiText(model_.message().value_or(QString())));
    message_->setVisible(model_.message().has_value());
    setAction(preview_, !importing, [this] { preview(); });
    setAction(sample_, !importing, [this] { useSample(); });
    setAction(clear_, !importing, [this] { clearAll(); });

    // One list feeds the Select all label, its action and the table, so the button speaks of the
    // rows on screen.
    const QList<int> visible = model_.visible(search_->text());
    selectAll_->setLabel(model_.allReadySelected(visible) ? UiText(u"Deselect all") : UiText(u"Select all"));
    setAction(selectAll_, model_.anyReady(visible) && !importing, [this] { toggleVisible(); });

    // Counts cover the whole list whatever the search says. After a preview the ready badge shows
    // even at zero, while the other two hide.
    const ImportCounts counts = model_.counts();
    readyBadge_->setLabel(UiText(u"%1 ready").arg(qint64(counts.ready)));
    readyBadge_->setVisible(model_.previewed());
    duplicateBadge_->setLabel(UiText(u"%1 already added").arg(qint64(counts.duplicates)));
    duplicateBadge_->setVisible(model_.previewed() && counts.duplicates > 0);
    fixBadge_->setLabel(UiText(u"%1 need fixing").arg(qint64(counts.needFixing)));
    fixBadge_->setVisible(model_.previewed() && counts.needFixing > 0);

    import_->setLabel(importing ? UiText(u"Importing %1/%2...").arg(qint64(model_.done())).arg(qint64(model_.total()))
                                : UiText(u"Import (%1)").arg(qint64(model_.selectedCount())));
    import_->setLoading(importing);
    // Follows the selection across the whole list, so a search that hides the ticked rows does not
    // disable the import.
    setAction(import_, model_.selectedCount() > 0 && !importing, [this] { startImport(); });

    if (!model_.previewed()) {
        table_->setEmptyTitle(UiText(u"No contacts loaded yet"));
        table_->setEmptyMessage(
            UiText(u"Paste a list on the left and choose Preview list, or use the sample contacts."));
    } else {
        // After a preview the table can be empty because the list gave no rows or because the
        // search matched none. A search of spaces alone counts as no search.
        table_->setEmptyTitle(search_->text().trimmed().isEmpty() ? UiText(u"No contacts with phone numbers found.")
                                                                  : UiText(u"No matching contacts"));
        table_->setEmptyMessage(UiText());
    }
    table_->setRows(visible);
}

}  // namespace contacts

// The parent owns the page by Qt's rules; with a null parent the caller must delete it.
QWidget* contactImportView(QWidget* parent, std::shared_ptr<DemoStore> store)
{
    return new contacts::PartyImportPage(std::move(store), parent);
}
