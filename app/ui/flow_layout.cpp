/*
 * Breaks items into lines by the available width and reports the height that takes. heightForWidth
 * and setGeometry share doLayout, which measures and, only when asked, also places, so both arrive
 * at the same lines. The layout owns its items until takeAt hands one out, and changes to the list
 * call invalidate so that sizes are asked for again.
 */
#include "ui/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent), hSpacing_(horizontalSpacing), vSpacing_(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Deletes the layout items; the widgets they stand for belong to their parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

// A height of 0 will do, because doLayout never reads the height of the rectangle.
int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

// Wrapping can give each item its own line, so the largest single item decides: widths 80 and 120
// need 120.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line holding everything.
    int w = 0, h = 0, n = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // Spacing is added from the second item on: three items of 50 with spacing 10 make 170.
        w += s.width() + (n++ ? hSpacing_ : 0);
        h = qMax(h, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Line {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    // Starting with one empty line keeps lines.last() valid; it is skipped below if no item is
    // visible.
    QList<Line> lines(1);
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        QSize s = item->sizeHint().boundedTo(item->maximumSize());
        // An item wider than the area is narrowed to it, so its height must be worked out after
        // this.
        s.setWidth(qMin(s.width(), area.width()));
        if (item->hasHeightForWidth())
            s.setHeight(item->heightForWidth(s.width()));
        Line& line = lines.last();
        // With an area of 200 and spacing 10, widths 90 and 90 need 190 and fit; a further 60
        // would need 260 and starts a new line.
        const int needed = line.items.isEmpty() ? s.width() : line.width + hSpacing_ + s.width();
        if (!line.items.isEmpty() && needed > area.width()) {
            // Appending can move the list's storage, so the reference `line` must not be used
            // after this.
            lines.append(Line{});
            lines.last().items.append(item);
            lines.last().width = s.width();
            lines.last().height = s.height();
            continue;
        }
        line.items.append(item);
        line.width = needed;
        line.height = qMax(line.height, s.height());
    }
    int y = area.top();
    int total = 0;
    for (const Line& line : lines) {
        if (line.items.isEmpty())
            continue;
        // The total is still 0 at the first line, so spacing falls only between lines: heights 30
        // and 24 with spacing 10 give 64.
        if (total)
            y += vSpacing_, total += vSpacing_;
        // QRect's right() is the last pixel inside, hence the 1: a line of 150 in an area from 0
        // to 199 starts at 50.
        int x = (lineAlignment_ & Qt::AlignRight) ? area.right() + 1 - line.width : area.left();
        for (QLayoutItem* item : line.items) {
            // This must measure exactly as the first pass did, or items would not fit the line
            // widths and heights found there.
            QSize s = item->sizeHint().boundedTo(item->maximumSize());
            s.setWidth(qMin(s.width(), area.width()));
            if (item->hasHeightForWidth())
                s.setHeight(item->heightForWidth(s.width()));
            // Centres the item in its line: a height of 20 in a line of 30 starts 5 lower.
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (line.height - s.height()) / 2), s));
            x += s.width() + hSpacing_;
        }
        y += line.height;
        total += line.height;
    }
    const QMargins m = contentsMargins();
    return total + m.top() + m.bottom();
}
