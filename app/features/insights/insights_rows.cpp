/*
 * Fills three insight lists: overdue parties, parties ranked by balance and products low on stock.
 * The first two build a fixed set of row slots once, and each new list of data only refills, shows
 * or hides those slots. The slots and the data meet in ids_: the setter writes the shown record
 * ids in slot order, and a slot's tap handler reads its own entry back and hands it, with a
 * section slug, to the opener. The low-stock list is a table instead, whose row tap receives the
 * product itself.
 */
#include "features/insights/insights_rows.h"

#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "state/demo_store.h"
#include "ui/accessibility.h"
#include "ui/state_look.h"
#include "ui/avatar_initials.h"
#include "ui/dropdown.h"
#include "ui/empty_state.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/hbar.h"
#include "ui/money_text.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QtAlgorithms>
#include <QVBoxLayout>

namespace insights {

namespace {

constexpr int kTopDefaulters = 3;
constexpr int kRankedParties = 6;
constexpr int kRankCircle = 24;
constexpr int kAvatar = 32;

// Ranks outside 1 to 3 are pulled to the nearest end: 0 gets the colour of 1, and 7 that of 3.
QColor rankColor(int rank)
{
    switch (std::clamp(rank, 1, 3)) {
    case 1: return AppColors::danger;
    case 2: return AppColors::warning;
    default: return AppColors::success;
    }
}

// The rank number on a circle of its colour at 15 %.
class RankCircle final : public QWidget {
public:
    RankCircle() { setFixedSize(kRankCircle, kRankCircle); }
    void setRank(int rank)
    {
        rank_ = rank;
        // The number and both colours are read from rank_ only while painting, so a new rank shows
        // only after a repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = rankColor(rank_);
        fill.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        // The circle was filled without a pen to leave it no outline; text is drawn with the pen,
        // so one has to be set again before the number.
        p.setPen(rankColor(rank_));
        p.setFont(AppText::label().withWeight(700).font());
        p.drawText(rect(), Qt::AlignCenter, QString::number(rank_));
    }

private:
    int rank_ = 1;
};

QLabel* plain(const TextStyle& style)
{
    auto* label = new QLabel;
    // QLabel would otherwise guess the format and could render text that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style);
    return label;
}

}  // namespace

HoverRow::HoverRow(QWidget* parent) : Interactive(parent) {}

void HoverRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintStateLook(p, *this, rect(), StateLook{.radius = AppRadius::br});
}

// Handles to the widgets of one slot, so that setDefaulters can refill the slot in place instead
// of building it anew.
struct TopDefaulters::Row {
    HoverRow* row;
    RankCircle* rank;
    AvatarInitials* avatar;
    ElidedText* name;
    QLabel* days;
    MoneyText* due;
};

TopDefaulters::TopDefaulters(OpenResult onOpen, QWidget* parent)
    : QWidget(parent),
      empty_(new EmptyState(u"No active defaulters", AppIcon("verified", IconStyle::outlined))),
      onOpen_(std::move(onOpen))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s4);
    for (int i = 0; i < kTopDefaulters; ++i) {
        auto* r = new Row{new HoverRow,
                          new RankCircle,
                          new AvatarInitials(QString(), kAvatar),
                          new ElidedText,
                          plain(AppText::caption().withColor(AppColors::danger)),
                          new MoneyText(0, {.color = AppColors::danger})};
        r->row->setObjectName(QStringLiteral("insightsDefaulter"));
        auto* line = new QHBoxLayout(r->row);
        line->setContentsMargins(AppSpacing::s8, AppSpacing::s8, AppSpacing::s8, AppSpacing::s8);
        line->setSpacing(AppSpacing::s10);
        line->addWidget(r->rank);
        line->addWidget(r->avatar);
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(r->name);
        names->addWidget(r->days);
        line->addLayout(names, 1);
        line->addWidget(r->due);
        line->addWidget(new Glyph(AppIcon("chevron_right"), 18, AppColors::faint));
        // Captures the slot's index rather than an id, since the slot shows other records over
        // time. The id is looked up at the moment of the tap, and the bound check ignores a slot
        // that has no record now.
        r->row->setOnTap([this, i] {
            if (onOpen_ && i < ids_.size())
                onOpen_(QStringLiteral("defaulters"), ids_[i]);
        });
        column->addWidget(r->row);
        rows_.append(r);
    }
    empty_->setCompact(true);
    column->addWidget(empty_);
}

// The rows' widgets belong to the page; the records that name them belong here.
TopDefaulters::~TopDefaulters()
{
    qDeleteAll(rows_);
}

// Takes the list in the order given: the position is the rank, and entries after the third are
// left out. With two defaulters, slots 0 and 1 get ranks 1 and 2, slot 2 is hidden and ids_ holds
// two ids. Slots fill from the front without gaps, so ids_[i] always belongs to rows_[i].
void TopDefaulters::setDefaulters(const QList<DefaulterPtr>& ranked, const DemoStore& store)
{
    ids_.clear();
    for (int i = 0; i < rows_.size(); ++i) {
        Row* r = rows_[i];
        if (i >= ranked.size()) {
            r->row->hide();
            continue;
        }
        const DefaulterPtr& defaulter = ranked[i];
        ids_.append(defaulter->id);
        const PartyPtr party = store.partyFor(defaulter->partyId);
        r->rank->setRank(i + 1);
        r->avatar->setName(party ? party->name : QStringLiteral("?"));
        const QString name = party ? party->name : trText(QStringLiteral("Removed party"));
        r->name->setStyleAndText(AppText::bodyStrong(), name);
        r->days->setText(
            UiText::counted(defaulter->daysOverdue, QStringLiteral("%1 day overdue"), QStringLiteral("%1 days overdue"))
                .shown());
        r->due->setValue(defaulter->dueAmount);
        r->row->show();
    }
    empty_->setVisible(ranked.isEmpty());
}

// Counts the ids of the last setDefaulters call, not visible widgets, so the answer does not
// depend on whether the page is on screen.
int TopDefaulters::shownRows() const
{
    return int(ids_.size());
}

// Gives null for an index past the last slot. A slot that exists is returned even while it is
// hidden.
HoverRow* TopDefaulters::row(int index) const
{
    return index < rows_.size() ? rows_[index]->row : nullptr;
}

Rankings::Rankings(const QColor& color, OpenResult onOpen, QWidget* parent)
    : QWidget(parent),
      empty_(new EmptyState(u"Nothing outstanding", AppIcon("check_circle", IconStyle::outlined))),
      color_(color),
      onOpen_(std::move(onOpen))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s4);
    for (int i = 0; i < kRankedParties; ++i) {
        auto* row = new HoverRow;
        row->setObjectName(QStringLiteral("insightsRanking"));
        auto* bar = new HBar(UiText(), 0, 0, QString(), color_);
        // The bar paints the party and the figure: the row is named by them.
        accessibility::setNameSource(row, [bar] { return bar->label() + QLatin1Char(' ') + bar->valueText(); });
        auto* line = new QVBoxLayout(row);
        line->setContentsMargins(AppSpacing::s8, AppSpacing::s6, AppSpacing::s8, AppSpacing::s6);
        line->addWidget(bar);
        row->setOnTap([this, i] {
            if (onOpen_ && i < ids_.size())
                onOpen_(QStringLiteral("ledger"), ids_[i]);
        });
        // The bar has no data yet, so the row stays hidden until setParties fills it.
        row->hide();
        column->addWidget(row);
        rows_.append(row);
        bars_.append(bar);
    }
    empty_->setCompact(true);
    column->addWidget(empty_);
}

// Expects the largest balance first, since the first entry sets the scale for every bar. With
// balances of 900, 450 and 90, each bar gets the maximum 900, and slots 3 to 5 are hidden. Each
// entry shown must carry a party, whose id and name are read here.
void Rankings::setParties(const QList<PartyBalance>& parties)
{
    ids_.clear();
    const double max = parties.isEmpty() ? 0 : parties.first().balance;
    for (int i = 0; i < rows_.size(); ++i) {
        if (i >= parties.size()) {
            rows_[i]->hide();
            continue;
        }
        ids_.append(parties[i].party->id);
        bars_[i]->setData(UiText::asIs(parties[i].party->name), parties[i].balance, max,
                          formatMoney(parties[i].balance));
        rows_[i]->show();
    }
    empty_->setVisible(parties.isEmpty());
}

// Bars are filled from slot 0 on with one id each, so the first ids_.size() bars are the ones in
// use.
QList<HBar*> Rankings::shownBars() const
{
    QList<HBar*> shown;
    for (int i = 0; i < ids_.size(); ++i)
        shown.append(bars_[i]);
    return shown;
}

// Each column is a function from product to cell, so the table can produce a cell's text and style
// from the product alone. The widths are shared in the proportion 3 : 2 : 1.
AppTable<ProductPtr>* lowStockTable(OpenResult onOpen, QWidget* parent)
{
    QList<AppColumn<ProductPtr>> columns{
        {u"Product",
         [](const ProductPtr& p) {
             TableCell cell = TableCell::styled(p->name, AppText::bodyStrong());
             cell.secondary = UiText(p->category);  // a catalogue category, shown translated as the catalogue shows it
             return cell;
         },
         3},
        {u"Stock",
         [](const ProductPtr& p) {
             // The pattern is translated before the numbers go in, so one translation serves every
             // product. A stock of 3 with an alert level of 10 reads "3 left (alert at 10)" in
             // English.
             return TableCell::styled(trText(QStringLiteral("%1 left (alert at %2)")).arg(p->stock).arg(p->lowStockAt),
                                      AppText::body().withColor(AppColors::warning));
         },
         2},
        {u"Price",
         [](const ProductPtr& p) {
             // Text and colour are derived from the same options, so the two cannot disagree about
             // how the price is shown.
             const MoneyTextOptions money;
             return TableCell::styled(
                 MoneyText::textFor(p->price, money),
                 AppText::bodyStrong().withColor(MoneyText::colorFor(p->price, money)).withTabularFigures());
         },
         1, std::nullopt, Qt::AlignRight | Qt::AlignVCenter},
    };
    auto* table = new AppTable<ProductPtr>(std::move(columns), {}, parent);
    table->setObjectName(QStringLiteral("insightsLowStock"));
    table->setDense(true);
    table->setHeaderShown(false);
    table->setEmptyTitle(UiText(u"All products are above their low-stock threshold."));
    table->setEmptyIcon(AppIcon("check_circle", IconStyle::outlined));
    // The opener moves into the handler, so the parameter must not be used after this statement.
    table->setOnRowTap([onOpen = std::move(onOpen)](const ProductPtr& p) {
        if (onOpen)
            onOpen(QStringLiteral("products"), p->id);
    });
    return table;
}

}  // namespace insights
