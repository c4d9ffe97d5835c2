/*
 * Paints a table's headings, with their sort arrows and the keyboard's ring, and turns a click on
 * one into a call to the table's pressHeading. Columns, sort order and focused heading are read
 * from the table and its view at each paint, so the header itself keeps just the hovered and the
 * pressed section. Painting and the tooltip work out the same box and take their text from
 * headingShown, so a tooltip appears when the drawn label differs from the whole one.
 */
#include "ui/table/table_view.h"

#include "ui/plain_text.h"
#include "ui/table/app_table_base.h"
#include "ui/table/table_metrics.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

using namespace table_metrics;

TableHeader::TableHeader(AppTableBase* table) : QHeaderView(Qt::Horizontal), table_(table)
{
    // Clicks are handled by the mouse events below, and with fixed sections the user cannot drag a
    // heading's edge.
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setMouseTracking(true);
    setFixedHeight(heightFor());
    setMinimumSectionSize(0);
    setFocusPolicy(Qt::NoFocus);
}

// An overline of 14.3 pixels is rounded up to 15 and gives 18 + 15 + 1 = 34, so the text is not
// cut by a fraction.
int TableHeader::heightFor()
{
    // Padding, one overline line, and the 1-pixel divider below.
    return headerPadY * 2 + int(std::ceil(AppText::overline().lineHeightPixels())) + 1;
}

QSize TableHeader::sizeHint() const
{
    return QSize(QHeaderView::sizeHint().width(), heightFor());
}

void TableHeader::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    // The whole viewport is filled first, so the strip past the last section gets the same ground
    // and divider.
    p.fillRect(viewport()->rect(), AppColors::surfaceMuted);
    p.fillRect(QRect(0, viewport()->height() - 1, viewport()->width(), 1), AppColors::border);
    // Ended here because the base class opens its own painter on the same viewport.
    p.end();
    QHeaderView::paintEvent(event);
}

void TableHeader::paintSection(QPainter* p, const QRect& rect, int section) const
{
    // Leaves out the bottom pixel row, where paintEvent has drawn the divider.
    const QRect area = rect.adjusted(0, 0, 0, -1);
    p->fillRect(area, AppColors::surfaceMuted);
    if (section >= table_->columnCount())
        return;  // the space above the row actions
    const auto& column = table_->columnSpec(section);
    // A first section of 100 pixels, not also the last, spans 0 to 99: the side inset moves its
    // left to 16, and the cell inset leaves 22 to 93.
    const QRect box = innerBox(table_, section, area).adjusted(cellInset, 0, -cellInset, 0);
    // With no sorted column the optional is empty and equals no section.
    const bool sorted = table_->sortColumn() == section;
    const TextStyle style = AppText::overline();
    QFont font = style.font();
    p->setFont(font);
    const QFontMetricsF fm(font);
    const qreal iconRoom = column.sortable ? 3 + sortIcon : 0;
    const QString text = headingShown(section, box);
    const qreal contentWidth = fm.horizontalAdvance(text) + iconRoom;
    qreal x = box.left();
    // The arrow counts as part of the content, so it ends at the box's edge. QRect's right is its
    // last pixel, hence the + 1: a right of 93 and 50 pixels of content start at 44.
    if (column.alignment & Qt::AlignRight)
        x = box.right() + 1 - contentWidth;
    else if (column.alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - contentWidth) / 2;
    p->setPen(sorted ? AppColors::ink : AppColors::muted);
    p->drawText(QRectF(x, area.top(), fm.horizontalAdvance(text) + 1, area.height()),
                Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    if (column.sortable) {
        // The half pixel makes up for the whole-number centre: in a height of 33 the centre is 16,
        // so the icon runs from 10 to 23 with 10 free on both sides.
        const QRectF iconBox(x + fm.horizontalAdvance(text) + 3, area.center().y() - sortIcon / 2.0 + 0.5, sortIcon,
                             sortIcon);
        if (sorted) {
            icons::paint(*p, iconBox, table_->sortAscending() ? AppIcon("arrow_upward") : AppIcon("arrow_downward"),
                         sortIcon, AppColors::brand);
        } else {
            icons::paint(*p, iconBox, AppIcon("unfold_more"), sortIcon,
                         hovered_ == section ? AppColors::muted : AppColors::faint);
        }
    }
    if (table_->view()->focusedHeading() == section) {
        // The keyboard's place: a ring around the heading's text and arrow.
        const QRectF ring(x - 4, area.top() + 4, contentWidth + 8, area.height() - 8);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(AppColors::brand, 2));
        p->setBrush(Qt::NoBrush);
        // The 2-pixel pen straddles its path, so the path moves in by 1 to keep the stroke inside
        // the ring.
        p->drawRoundedRect(ring.adjusted(1, 1, -1, -1), AppRadius::brSm, AppRadius::brSm);
        p->restore();
    }
}

// Upper-cases before measuring, since capitals are wider. A sortable heading gives up 16 pixels
// for the gap and arrow, and a column narrower than that asks for a width of 0, not a negative
// one.
QString TableHeader::headingShown(int section, const QRect& box) const
{
    const auto& column = table_->columnSpec(section);
    const QFontMetricsF fm(AppText::overline().font());
    const qreal iconRoom = column.sortable ? 3 + sortIcon : 0;
    return fm.elidedText(column.label.shown().toUpper(), Qt::ElideRight, qMax<qreal>(0, box.width() - iconRoom));
}

bool TableHeader::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QHeaderView::viewportEvent(event);
    // A heading cut with an ellipsis shows its whole text.
    auto* help = static_cast<QHelpEvent*>(event);
    const int section = logicalIndexAt(help->pos());
    if (section >= 0 && section < table_->columnCount()) {
        // The same area and box as in paintSection, or the tip would judge the cut by another
        // width than the one drawn.
        const QRect area(sectionViewportPosition(section), 0, sectionSize(section), viewport()->height() - 1);
        const QRect box = innerBox(table_, section, area).adjusted(cellInset, 0, -cellInset, 0);
        const QString whole = table_->columnSpec(section).label.shown();
        if (headingShown(section, box) != whole.toUpper()) {
            QToolTip::showText(help->globalPos(), kit::plainToolTip(whole), viewport(), area);
            return true;
        }
    }
    // A heading that fits, or the space above the actions, closes a tip left from its neighbour.
    QToolTip::hideText();
    return true;
}

void TableHeader::mouseMoveEvent(QMouseEvent* event)
{
    const int section = logicalIndexAt(event->position().toPoint());
    const bool sortable = section >= 0 && section < table_->columnCount() && table_->columnSpec(section).sortable;
    // Headings that do not sort count as no hover, so moving between them repaints nothing.
    const int hovered = sortable ? section : -1;
    if (hovered != hovered_) {
        hovered_ = hovered;
        setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update();
    }
}

void TableHeader::leaveEvent(QEvent* event)
{
    hovered_ = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

void TableHeader::mousePressEvent(QMouseEvent* event)
{
    // Another button clears the pressed section, so its release cannot complete a click.
    pressed_ = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
}

void TableHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const int section = logicalIndexAt(event->position().toPoint());
    // A click counts when it ends on the section it began on; sliding to another heading cancels
    // it. Both lookups give -1 outside the sections, which the section >= 0 test keeps from
    // matching.
    if (event->button() == Qt::LeftButton && section >= 0 && section == pressed_)
        table_->pressHeading(section);
    pressed_ = -1;
}
