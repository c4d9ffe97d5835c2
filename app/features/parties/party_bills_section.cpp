/*
 * Shows one party's bills and estimates in a table and refills it from the store on request. The
 * constructor builds the columns, the row tap and the empty state once; refresh() then replaces
 * only the rows and the empty message. setParty() swaps the party and refreshes, and retranslate
 * is given the same refresh(), so texts and rows are renewed along one path.
 */
#include "features/parties/party_bills_section.h"

#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/party_store.h"
#include "ui/app_button.h"
#include "ui/table/app_table.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

#include <QVBoxLayout>

namespace parties {
namespace {

constexpr qreal kDateWidth = 100;
constexpr qreal kTypeWidth = 100;
constexpr qreal kStatusWidth = 110;
constexpr qreal kTotalWidth = 110;

}  // namespace

BadgeTone ledgerBillTone(const QString& status)
{
    // The match is exact and case-sensitive, so "paid" or an empty status falls through to the
    // warning tone.
    if (status == QLatin1String("Paid"))
        return BadgeTone::success;
    if (status == QLatin1String("Draft"))
        return BadgeTone::neutral;
    return BadgeTone::warning;
}

PartyBillsSection::PartyBillsSection(std::shared_ptr<DemoStore> store, PartyPtr party,
                                     std::function<void(BillPtr)> onShowBill, std::function<void()> onBills,
                                     QWidget* parent)
    : QWidget(parent), store_(std::move(store)), party_(std::move(party))
{
    QList<AppColumn<BillPtr>> columns{
        {u"Number", [](const BillPtr& bill) { return TableCell::styled(bill->number, AppText::bodyStrong()); }, 2},
        {u"Date", [](const BillPtr& bill) { return TableCell::plain(formatDate(bill->date)); }, 1, kDateWidth},
        {u"Type",
         [](const BillPtr& bill) {
             TableCell cell = TableCell::plain(bill->isEstimate ? UiText(u"Estimate") : UiText(u"Bill"));
             return cell;
         },
         1, kTypeWidth},
        // The stored status, not the shown one: an overdue bill still reads "Sent" here.
        {u"Status",
         [](const BillPtr& bill) { return TableCell::badge(UiText(bill->status), ledgerBillTone(bill->status), true); },
         1, kStatusWidth},
        {u"Total",
         [](const BillPtr& bill) { return TableCell::styled(formatMoney(bill->total()), AppText::bodyStrong()); }, 1,
         kTotalWidth, Qt::AlignRight | Qt::AlignVCenter},
    };
    table_ = new AppTable<BillPtr>(columns, {});
    table_->setObjectName(QStringLiteral("partyBillsTable"));
    table_->setBordered(true);
    // Without a handler no tap is registered at all, rather than one that would call an empty
    // std::function and throw.
    if (onShowBill)
        table_->setOnRowTap([onShowBill](const BillPtr& bill) { onShowBill(bill); });
    table_->setEmptyIcon(AppIcon("description", IconStyle::outlined));
    table_->setEmptyTitle(UiText(u"No bills yet"));
    // The empty table offers this button only when there is a Bills section to open; otherwise it
    // shows just its icon and texts.
    if (onBills) {
        auto* open = new AppButton(u"Open bills & estimates", AppButtonVariant::secondary, AppButtonSize::md);
        open->setObjectName(QStringLiteral("partyBillsOpen"));
        open->setOnPressed([onBills] { onBills(); });
        table_->setEmptyAction(open);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(table_);
    // Must stay after table_ is created and set up, because refresh() writes to it.
    retranslate(this, [this] { refresh(); });
}

void PartyBillsSection::setParty(PartyPtr party)
{
    party_ = std::move(party);
    refresh();
}

void PartyBillsSection::refresh()
{
    // Without a party there is no id to look up and no name for the message, so the table keeps
    // what it last showed.
    if (!party_)
        return;
    table_->setRows(PartyStore::billsOf(*store_, party_->id));
    // The message holds the party's name, so it is set again with the rows and follows a change of
    // party.
    table_->setEmptyMessage(UiText(u"Bills and estimates for %1 appear here.").arg(party_->name));
}

}  // namespace parties
