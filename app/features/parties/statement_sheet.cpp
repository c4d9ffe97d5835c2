/*
 * Shows a party's account statement in a side sheet, with buttons to copy it as text or download
 * it as CSV. The store is read once into a StatementSnapshot when the sheet opens, and
 * statementBody draws the tiles and the table from that. The buttons do not use the snapshot:
 * copying looks the party up again and builds the text from the store at the press, and
 * downloading asks the server for the file. Either can therefore differ from the table on screen
 * if entries have changed since it opened.
 */
#include "features/parties/statement_sheet.h"

#include "api/api_paths.h"
#include "api/downloads.h"
#include "features/common/closing_button.h"
#include "features/parties/parties.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/party_rules.h"
#include "state/party_store.h"
#include "ui/app_button.h"
#include "ui/money_text.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/stat_tile.h"
#include "ui/table/app_table.h"
#include "ui/toast.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_action.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace parties {

// The flag means that the entry raises the balance, seen from the user's side: giving raises what
// a customer owes, and a purchase raises what the user owes a supplier.
UiText entryTypeLabel(PartyKind kind, bool increases)
{
    if (kind == PartyKind::customer)
        return increases ? UiText(u"You gave") : UiText(u"You got");
    return increases ? UiText(u"Purchase") : UiText(u"Payment");
}

QString statementParticulars(const LedgerEntry& entry, PartyKind kind)
{
    // Trimmed before the first line is taken, or a note starting with a line break would give an
    // empty cell. The note "\nRent \nMay" becomes "Rent \nMay", then "Rent ", and finally "Rent".
    const QString note = entry.note.trimmed();
    if (note.isEmpty())
        return entryTypeLabel(kind, entry.increases).shown();
    return note.section(QLatin1Char('\n'), 0, 0).trimmed();
}

StatementSnapshot takeStatement(const DemoStore& store, const Party& party)
{
    StatementSnapshot snapshot;
    snapshot.customer = party.kind == PartyKind::customer;
    snapshot.entries = PartyStore::entriesOf(store, party.id);
    snapshot.runningBalances = PartyStore::runningBalances(store, party);
    // Only a positive balance gets a caption saying who owes it. Zero and negative ones are
    // captioned "Balance", and the sign is dropped: 250 for a customer reads "Balance owed to you"
    // 250, and -250 reads "Balance" 250.
    const double balance = store.balanceFor(party.id);
    const bool customer = snapshot.customer;
    // The list order is the order on screen. The captions stay in English here and are translated
    // by tileCaption when the tiles are built.
    snapshot.tiles = {
        {QStringLiteral("Opening (%1)").arg(openingTypeLabel(party.openingType)), party.opening},
        {customer ? QStringLiteral("Total you gave") : QStringLiteral("Total purchases"),
         PartyStore::totalIncreasing(store, party.id)},
        {customer ? QStringLiteral("Total you got") : QStringLiteral("Total payments"),
         PartyStore::totalReducing(store, party.id)},
        {balance > 0 ? (customer ? QStringLiteral("Balance owed to you") : QStringLiteral("Balance you owe"))
                     : QStringLiteral("Balance"),
         // + 0.0 turns a minus zero into zero.
         std::abs(balance) + 0.0},
    };
    return snapshot;
}

namespace {

// The opening tile's caption: the label inside it is translated on its own.
UiText tileCaption(const QString& english)
{
    // Has to match the opening tile's caption in takeStatement; if only one of them changes, the
    // whole caption is looked up as a single text.
    static const QString openingPrefix = QStringLiteral("Opening (");
    if (english.startsWith(openingPrefix)) {
        // Drops the prefix and the closing bracket: "Opening (Advance)" loses its first 9
        // characters, giving "Advance)", and then the last one, giving "Advance".
        const QString inner = english.mid(openingPrefix.size()).chopped(1);
        return UiText(u"Opening (%1)").arg(UiText(inner));
    }
    return UiText(english);
}

// Returns a widget without a parent; the sheet that asked for it takes it over.
QWidget* statementBody(const StatementSnapshot& snapshot, PartyKind kind)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("statementBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(AppSpacing::s12);
    for (const StatementTile& tile : snapshot.tiles) {
        // The amount is already formatted, so it is passed as is and only the caption is
        // translated.
        auto* stat = new StatTile(tileCaption(tile.label), UiText::asIs(formatMoney(tile.amount)));
        stat->setObjectName(QStringLiteral("statementTile"));
        stat->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Equal stretch lets the tiles share the row's width.
        tiles->addWidget(stat, 1);
    }
    column->addLayout(tiles);

    // A copy for the column callbacks, which the table keeps after this function has returned and
    // the snapshot reference may be gone. QHash shares its data, so copying is cheap.
    const QHash<QString, double> balances = snapshot.runningBalances;
    MoneyTextOptions strong{.style = AppText::bodyStrong()};
    MoneyTextOptions plain{.style = AppText::body()};
    QList<AppColumn<EntryPtr>> columns{
        {u"Date", [](const EntryPtr& e) { return TableCell::plain(formatDate(e->date)); }, 1, 96},
        {u"Particulars", [kind](const EntryPtr& e) { return TableCell::plain(statementParticulars(*e, kind)); }, 3},
        {u"Type",
         [kind](const EntryPtr& e) {
             TableCell cell = TableCell::styled(entryTypeLabel(kind, e->increases), AppText::caption());
             return cell;
         },
         1, 90},
        {u"Amount",
         [plain](const EntryPtr& e) {
             return TableCell::styled(MoneyText::textFor(e->amount, plain), AppText::body());
         },
         1, 100, Qt::AlignRight | Qt::AlignVCenter},
        {u"Balance",
         [balances, strong](const EntryPtr& e) {
             // Looked up by entry id and not by row, so the figure does not depend on the order of
             // the rows. An entry without a running balance shows zero.
             return TableCell::styled(MoneyText::textFor(balances.value(e->id, 0.0), strong), AppText::bodyStrong());
         },
         1, 104, Qt::AlignRight | Qt::AlignVCenter},
    };
    auto* table = new AppTable<EntryPtr>(columns, snapshot.entries);
    table->setObjectName(QStringLiteral("statementTable"));
    // Shown when there are no entries; the tiles above still carry the opening amount.
    table->setEmptyTitle(UiText(u"No transactions yet"));
    table->setEmptyMessage(UiText(u"Only the opening balance counts toward this statement."));
    table->setEmptyIcon(AppIcon("inbox", IconStyle::outlined));
    column->addWidget(table);

    auto* line =
        new Tr(u"Download an account statement from the server or copy the text to share.", AppText::caption());
    line->setWordWrap(true);
    column->addWidget(line);
    return body;
}

void copyStatement(QWidget* sheet, std::shared_ptr<DemoStore> store, QString partyId)
{
    // Only the id was kept, so this finds the record as it is now. If the party has been removed
    // since the sheet opened, the press does nothing.
    const PartyPtr party = store->partyFor(partyId);
    if (!party)
        return;
    // Built now, from the store as it is at the press.
    const QString text = buildStatementText(*store, *party);
    std::function<QCoro::Task<>()> work = [text] { return copyToClipboard(text); };
    // The callback holds the sheet weakly, because it may have been closed or destroyed before the
    // work ends; the toast is then left out.
    UiActionOptions options{
        .key = QStringLiteral("copy"), .exclusive = false, .onSuccess = [sheet = QPointer<QWidget>(sheet)] {
            if (sheet && inOpenOverlay(sheet))
                AppToast::success(sheet, u"Statement copied");
        }};
    runUiAction(sheet, std::move(work), std::move(options));
}

// Path and file name are worked out before the coroutine starts and captured by value, so nothing
// refers to the party once this function returns.
void downloadStatement(QWidget* sheet, const Party& party)
{
    // Customers and suppliers live under different collections, so the kind picks the path. A
    // wrong kind would ask for the id in the other collection.
    const QString path =
        recordPath(party.kind == PartyKind::customer ? QStringLiteral("/customers") : QStringLiteral("/suppliers"),
                   party.id, QStringLiteral("statement"));
    const QString fileName = QStringLiteral("Statement_") + party.name + QStringLiteral(".csv");
    std::function<QCoro::Task<>()> work = [path, fileName]() -> QCoro::Task<> {
        ApiQuery query{{QStringLiteral("format"), QStringLiteral("csv")}};
        auto downloading = downloadApiFile(path, fileName, std::move(query));
        co_await std::move(downloading);
    };
    UiActionOptions options{
        .key = QStringLiteral("download"), .exclusive = false, .onSuccess = [sheet = QPointer<QWidget>(sheet)] {
            if (sheet && inOpenOverlay(sheet))
                AppToast::success(sheet, u"Statement downloaded");
        }};
    runUiAction(sheet, std::move(work), std::move(options));
}

}  // namespace
}  // namespace parties

QCoro::Task<> showStatementSheet(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party)
{
    if (!party)
        co_return;
    const parties::StatementSnapshot snapshot = parties::takeStatement(*store, *party);
    // Held by value for the download button, which keeps using the id, kind and name from the
    // opening even if the store's record changes.
    const Party copy = *party;
    SideSheetOptions options{
        .subtitle = UiText::asIs(party->name + QStringLiteral(" · ") + party->phone),
        .actionsBuilder =
            [store, copy](QWidget* sheet) {
                AppButton* close = common::closingButton(sheet, u"Close", QStringLiteral("statementClose"));
                auto* download = new AppButton(u"Download CSV", AppButtonVariant::secondary, AppButtonSize::md);
                download->setObjectName(QStringLiteral("statementDownload"));
                download->setIcon(AppIcon("download"));
                download->setOnPressed([sheet, copy] { parties::downloadStatement(sheet, copy); });
                auto* copyButton = new AppButton(u"Copy statement", AppButtonVariant::primary, AppButtonSize::md);
                copyButton->setObjectName(QStringLiteral("statementCopy"));
                copyButton->setIcon(AppIcon("content_copy"));
                // Passes on only the id, so that copyStatement reads the current party and not
                // this copy.
                copyButton->setOnPressed([sheet, store, id = copy.id] { parties::copyStatement(sheet, store, id); });
                return QList<QWidget*>{close, download, copyButton};
            },
    };
    const PartyKind kind = party->kind;
    // The builder captures the snapshot and the kind by value, so it does not depend on the party
    // record when the sheet calls it.
    auto shown = showSideSheet<bool>(
        context, [snapshot, kind](QWidget*) { return parties::statementBody(snapshot, kind); }, UiText(u"Statement"),
        AppSizes::sheet760, std::move(options));
    co_await std::move(shown);
}
