/*
 * Keeps a table's rows in display order and sizes the rows, the columns and the table itself. New
 * rows, columns, actions, density and sort choices end in resort(), which rebuilds order_ from the
 * owner's positions, resets the model, sets the row heights and finishes in relayout(), where
 * widths and the view's height are worked out. New rows or columns go through measureRows() first,
 * because the heights it stores are read on that path. Stored heights go by the owner's position
 * and the view by display position; order_ leads from the second to the first.
 */
#include "ui/table/app_table_base.h"

#include "ui/app_button.h"
#include "ui/bordered_box.h"
#include "ui/empty_state.h"
#include "ui/table/cell_painter.h"
#include "ui/table/table_pictures.h"
#include "ui/table/table_view.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Half of it goes to the first section and half to the last in relayout(), so the two 16s there
// have to add up to this.
constexpr int kSideInsets = 32;
constexpr int kFlexUnit = 46;
constexpr int kCellInsets = 12;

// The frame's border, laid over the rows so it does not take their width.
class FrameBorder final : public QWidget {
public:
    explicit FrameBorder(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintBorderedBox(p, rect(), Qt::NoBrush, AppColors::border, AppRadius::brLg);
    }
};

}  // namespace

AppTableBase::AppTableBase(QWidget* parent)
    : QWidget(parent),
      model_(new TableModel(this)),
      pictures_(new TablePictures(this)),
      view_(new TableView(this)),
      empty_(new EmptyState(UiText(), AppIcon("inbox")))
{
    view_->setModel(model_);
    // The viewport is the connection's context, so the connection ends with it. A picture's
    // arrival repaints and lays nothing out, since row heights come from the picture's declared
    // size.
    connect(pictures_, &TablePictures::arrived, view_->viewport(), [this] { view_->viewport()->update(); });
    empty_->setCompact(true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(view_);
    v->addWidget(empty_);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* border = new FrameBorder(this);
    border->setObjectName(QStringLiteral("frameBorder"));
    border->hide();
    relayout();
}

AppTableBase::~AppTableBase() = default;

void AppTableBase::setDense(bool dense)
{
    dense_ = dense;
    resort();
}

void AppTableBase::setBordered(bool bordered)
{
    bordered_ = bordered;
    findChild<QWidget*>(QStringLiteral("frameBorder"))->setVisible(bordered);
    updateMask();
    update();
}

void AppTableBase::setHeaderShown(bool shown)
{
    view_->horizontalHeader()->setVisible(shown);
    relayout();
}

void AppTableBase::setEmptyTitle(const UiText& title)
{
    empty_->setTitle(title);
}
void AppTableBase::setEmptyMessage(const UiText& message)
{
    empty_->setMessage(message);
}
void AppTableBase::setEmptyIcon(AppIcon icon)
{
    empty_->setIcon(icon);
}
void AppTableBase::setEmptyAction(AppButton* action)
{
    empty_->setAction(action);
}

void AppTableBase::setInitialSort(std::optional<int> column, bool ascending)
{
    if (shown_)
        return;  // the sort belongs to the user once the table is on screen
    sortColumn_ = column;
    ascending_ = ascending;
    resort();
}

void AppTableBase::setRowsComeSorted(int column, bool ascending)
{
    // Nothing is re-sorted here; the pair is compared at the next resort(), so it should be set
    // before the rows it describes arrive.
    rowsComeSorted_ = std::pair(column, ascending);
}

void AppTableBase::clearSort()
{
    if (!sortColumn_)
        return;
    sortColumn_.reset();
    ascending_ = true;
    resort();
}

void AppTableBase::setColumnSpecs(QList<ColumnSpec> columns)
{
    columns_ = std::move(columns);
    view_->updateFocusPolicy();
    measureRows();
    resort();
}

void AppTableBase::setActionSpecs(std::optional<QList<ActionSpec>> actions)
{
    // An empty list differs from none: it still adds an actions section, 8 pixels wide before the
    // side inset, while nullopt adds no section.
    hasActions_ = actions.has_value();
    actions_ = actions.value_or(QList<ActionSpec>{});
    view_->updateFocusPolicy();
    resort();
}

void AppTableBase::setRowsPressable(bool pressable)
{
    rowsPressable_ = pressable;
    view_->updateFocusPolicy();
    view_->viewport()->update();
}

void AppTableBase::rowsChanged(int count)
{
    rowCount_ = count;
    ++rowsGeneration_;
    measureRows();
    resort();
}

int AppTableBase::actionsWidth() const
{
    return hasActions_ ? int(actions_.size()) * 30 + 8 : 0;
}

int AppTableBase::minimumTableWidth() const
{
    qreal w = actionsWidth() + kSideInsets;
    for (const ColumnSpec& c : columns_)
        w += c.width ? *c.width + kCellInsets : qreal(c.flex) * kFlexUnit;
    return int(std::ceil(w));
}

bool AppTableBase::scrollsSideways() const
{
    return width() < minimumTableWidth();
}

int AppTableBase::padding() const
{
    return dense_ ? 8 : 12;
}

int AppTableBase::leastContent() const
{
    // The least a row holds: one line of body text, the 28-pixel action buttons, and what the
    // columns' shapes ask for.
    int least = int(std::ceil(AppText::body().lineHeightPixels()));
    if (hasActions_ && !actions_.isEmpty())
        least = qMax(least, 28);
    for (const ColumnSpec& c : columns_)
        if (c.shape)
            least = qMax(least, table_cells::contentHeight(*c.shape));
    return least;
}

void AppTableBase::measureRows()
{
    uniform_ = std::all_of(columns_.begin(), columns_.end(), [](const ColumnSpec& c) { return c.shape.has_value(); });
    contentHeights_.clear();
    if (uniform_)
        return;
    // Indexed by the owner's position, which a re-sort does not change. The columns with a shape
    // are skipped below because leastContent() already covers them.
    contentHeights_.fill(0, rowCount_);
    for (int c = 0; c < columns_.size(); ++c) {
        if (columns_[c].shape)
            continue;
        if (!columns_[c].heightKeyed) {
            for (int r = 0; r < rowCount_; ++r)
                contentHeights_[r] = qMax(contentHeights_[r], table_cells::contentHeight(cellFor(r, c)));
            continue;
        }
        // Keys are compared within one column, so the map starts afresh for the next. A thousand
        // rows with keys 0 and 1 build two cells here instead of a thousand.
        QHash<int, int> heightOf;  // by key
        for (int r = 0; r < rowCount_; ++r) {
            const int key = heightKeyFor(r, c);
            auto known = heightOf.constFind(key);
            if (known == heightOf.cend())
                known = heightOf.insert(key, table_cells::contentHeight(cellFor(r, c)));
            contentHeights_[r] = qMax(contentHeights_[r], *known);
        }
    }
}

// A content height of 44 gives 68 with the normal padding and 60 when dense. A display position
// outside the rows gets the least height. It reads leastContent_, so applyRowHeights() has to
// refresh that first.
int AppTableBase::rowHeight(int displayRow) const
{
    int content = leastContent_;
    if (!uniform_ && displayRow >= 0 && displayRow < order_.size())
        content = qMax(content, contentHeights_.value(order_[displayRow]));
    return content + 2 * padding();
}

void AppTableBase::applyRowHeights()
{
    // Most rows take the default height; only the others are sized one by one (each costs a pass
    // over every row in the header, so thousands of them would hold the window's thread).
    auto* rows = view_->verticalHeader();
    leastContent_ = leastContent();
    int usual = leastContent_ + 2 * padding();
    if (!uniform_ && !order_.isEmpty()) {
        QHash<int, int> rowsOfHeight;
        for (int r = 0; r < order_.size(); ++r)
            ++rowsOfHeight[rowHeight(r)];
        int most = 0;
        for (auto it = rowsOfHeight.cbegin(); it != rowsOfHeight.cend(); ++it) {
            // The commonest height wins; on a tie the smaller one does, which keeps the result
            // independent of the hash's order of iteration.
            if (it.value() > most || (it.value() == most && it.key() < usual)) {
                most = it.value();
                usual = it.key();
            }
        }
    }
    rows->setDefaultSectionSize(usual);
    // Starts as if all rows had the usual height, then adds the differences: 100 rows usually 44
    // high, three of them 60, give 4400 + 48 = 4448.
    rowsHeight_ = usual * int(order_.size());
    if (uniform_)
        return;
    for (int r = 0; r < order_.size(); ++r) {
        const int h = rowHeight(r);
        if (h != rows->sectionSize(r))
            rows->resizeSection(r, h);
        rowsHeight_ += h - usual;
    }
}

QRect AppTableBase::actionRect(int displayRow, int action) const
{
    return view_->actionRectIn(view_->visualRect(model_->index(displayRow, int(columns_.size()))), action);
}

QRect AppTableBase::checkRect(int displayRow, int column) const
{
    if (displayRow < 0 || displayRow >= order_.size() || column < 0 || column >= columns_.size())
        return {};
    return table_cells::checkRect(view_->cellBox(model_->index(displayRow, column)), columns_[column].alignment,
                                  cellFor(order_[displayRow], column));
}

bool AppTableBase::actionOfferedAt(int action, int displayRow) const
{
    return displayRow >= 0 && displayRow < order_.size() && actionOffered(action, order_[displayRow]);
}

void AppTableBase::pressAction(int action, int displayRow)
{
    if (actionOfferedAt(action, displayRow))
        actionPressed(action, order_[displayRow]);
}

QRect AppTableBase::headingRect(int column) const
{
    auto* header = view_->horizontalHeader();
    return QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
}

// A first press sorts upwards and further presses on the same heading flip the direction; no press
// returns to the owner's order, which is clearSort()'s part. Headings without a sort key are
// ignored.
void AppTableBase::pressHeading(int column)
{
    if (column < 0 || column >= columns_.size() || !columns_[column].sortable)
        return;
    if (sortColumn_ == column) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = column;
        ascending_ = true;
    }
    resort();
}

void AppTableBase::resort()
{
    // Starting again from the owner's order means ties fall back to it and not to the previous
    // sort.
    order_.resize(rowCount_);
    std::iota(order_.begin(), order_.end(), 0);
    // A stored column that no longer exists, or has no key, leaves the given order.
    const bool given = sortColumn_ && rowsComeSorted_ == std::pair(*sortColumn_, ascending_);
    if (!given && sortColumn_ && *sortColumn_ >= 0 && *sortColumn_ < columns_.size() &&
        columns_[*sortColumn_].sortable) {
        const int column = *sortColumn_;
        QList<QVariant> keys(rowCount_);
        for (int r = 0; r < rowCount_; ++r)
            keys[r] = sortKeyFor(r, column);
        const bool ascending = ascending_;
        // Descending swaps the test instead of reversing the result, so ties stay in the owner's
        // order: keys 2, 1, 2 come out as rows 0, 2, 1. Keys that cannot be compared count as
        // equal.
        const auto before = [&](int a, int b) {
            const auto order = QVariant::compare(keys[a], keys[b]);
            return ascending ? order == QPartialOrdering::Less : order == QPartialOrdering::Greater;
        };
        // Stable: rows with equal keys keep the owner's order across every rebuild. Owners mostly
        // give their rows in the heading's order already (a hundred thousand entries, newest
        // first): one pass finds that, where a sort takes twenty.
        if (!std::is_sorted(order_.begin(), order_.end(), before))
            std::stable_sort(order_.begin(), order_.end(), before);
    }
    // The focused row stays where it was through the model's reset.
    const int current = view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
    model_->reset(int(order_.size()), int(columns_.size()) + (hasActions_ ? 1 : 0));
    // What is kept is the position, not the record. If the list got shorter it is clamped, so
    // position 9 with 4 rows left becomes 3.
    if (current >= 0 && !order_.isEmpty())
        view_->setCurrentIndex(model_->index(qMin(current, int(order_.size()) - 1), 0));
    view_->updateFocusPolicy();
    // The header has sections for the new rows only after the reset, and relayout() needs the
    // rowsHeight_ computed here, so this order is fixed.
    applyRowHeights();
    relayout();
}

void AppTableBase::relayout()
{
    const int rows = int(order_.size());
    const int heading = view_->horizontalHeader()->isHidden() ? 0 : TableHeader::heightFor();
    // Qt refuses a widget past QWIDGETSIZE_MAX and the page holds more than the table: beyond
    // half of it the rows are scrolled in place.
    ownScroll_ = qint64(heading) + rowsHeight_ > kMostPageCarries;
    view_->setVerticalScrollBarPolicy(ownScroll_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int ownBar = ownScroll_ ? view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_) : 0;
    const int available = width() - ownBar;
    const int total = qMax(available, minimumTableWidth());
    // Fixed columns are exact; flexible ones share what is left by their flex.
    qreal fixed = actionsWidth() + kSideInsets;
    int flexSum = 0;
    for (const ColumnSpec& c : columns_) {
        if (c.width)
            fixed += *c.width + kCellInsets;
        else
            flexSum += qMax(0, c.flex);
    }
    const qreal free = qMax<qreal>(0, total - fixed);
    auto* header = view_->horizontalHeader();
    const int sections = int(columns_.size()) + (hasActions_ ? 1 : 0);
    int used = 0;
    int lastFlexible = -1;
    QList<int> widths(sections, 0);
    for (int i = 0; i < columns_.size(); ++i) {
        const ColumnSpec& c = columns_[i];
        // Rounding down keeps the shares within the free width; the pixels left over go to the
        // last flexible column below. 100 free pixels over three columns of flex 1 give 33, 33 and
        // 34.
        int w = c.width ? int(std::round(*c.width + kCellInsets))
                        : (flexSum > 0 ? int(std::floor(free * qMax(0, c.flex) / flexSum)) : 0);
        if (!c.width)
            lastFlexible = i;
        widths[i] = w;
    }
    if (hasActions_)
        widths[sections - 1] = actionsWidth();
    if (sections > 0) {
        widths[0] += 16;
        widths[sections - 1] += 16;
    }
    for (int w : widths)
        used += w;
    if (lastFlexible >= 0 && used < total)
        widths[lastFlexible] += total - used;
    for (int i = 0; i < sections; ++i)
        header->resizeSection(i, widths[i]);

    const bool sideways = available < minimumTableWidth() && available > 0;
    const int scrollBar = sideways ? view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_) : 0;
    // sizeHint() reads this height, so it has to be set before updateGeometry() makes the layout
    // ask.
    view_->setFixedHeight(ownScroll_ ? ownScrollHeight(heading, scrollBar) : heading + rowsHeight_ + scrollBar);
    empty_->setVisible(rows == 0);
    updateGeometry();
}

// With a heading of 40, rows of 48 and no sideways bar, the two bounds are 280 and 520. A page
// showing 800 pixels with 50 below the table gives 750; without a page the height is 520.
int AppTableBase::ownScrollHeight(int heading, int sidewaysBar)
{
    const int rowHeight = view_->verticalHeader()->defaultSectionSize();
    const int least = heading + 5 * rowHeight + sidewaysBar;
    const int alone = heading + 10 * rowHeight + sidewaysBar;  // without a page around it
    QScrollArea* page = nullptr;
    // Takes the nearest scroll area whose content holds the table. The search is repeated whenever
    // this height is worked out, because the table may have been moved to another page.
    for (QWidget* w = parentWidget(); w && !page; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isAncestorOf(this))
            page = area;
    // The filter follows the page, so the old page's resizes no longer reach this table. page_
    // turns null by itself when the page is destroyed.
    if (page != page_) {
        if (page_)
            page_->viewport()->removeEventFilter(this);
        page_ = page;
        if (page)
            page->viewport()->installEventFilter(this);
    }
    if (!page)
        return alone;
    const int shown = page->viewport()->height();
    const int below = page->widget()->height() - mapTo(page->widget(), QPoint(0, height())).y();
    return qMax(least, shown - qMax(0, below));
}

bool AppTableBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && page_ && watched == page_->viewport() && ownScroll_)
        relayout();
    return QWidget::eventFilter(watched, event);
}

QSize AppTableBase::sizeHint() const
{
    int h = view_->height();
    if (order_.isEmpty())
        h += empty_->sizeHint().height();
    return QSize(minimumTableWidth(), h);
}

QSize AppTableBase::minimumSizeHint() const
{
    // Width 0 lets a layout squeeze the table below its minimum width, where it scrolls sideways;
    // the height may not shrink.
    return QSize(0, sizeHint().height());
}

void AppTableBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::surface);
}

void AppTableBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
    updateMask();
    if (auto* border = findChild<QWidget*>(QStringLiteral("frameBorder"))) {
        border->setGeometry(rect());
        border->raise();
    }
}

void AppTableBase::showEvent(QShowEvent* event)
{
    // Stays true once set, even if the table is hidden later, so setInitialSort() has no effect
    // from then on.
    shown_ = true;
    QWidget::showEvent(event);
}

void AppTableBase::updateMask()
{
    if (!bordered_) {
        clearMask();
        return;
    }
    // The children paint square corners over this widget, so rounding takes a mask; it depends on
    // the size and is rebuilt on every resize.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), AppRadius::brLg, AppRadius::brLg);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}
