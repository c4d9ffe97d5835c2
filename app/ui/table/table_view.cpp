#include "ui/table/table_view.h"

#include "ui/avatar_initials.h"
#include "ui/kit_tr.h"
#include "ui/plain_text.h"
#include "ui/table/app_table_base.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {

constexpr int kSideInset = 16;  // header and rows, left (2 of it the focus bar) and right
constexpr int kCellInset = 6;
constexpr int kActionSide = 28;
constexpr int kActionPitch = 30;
constexpr int kHeaderPadY = 9;
constexpr int kSortIcon = 13;

bool isFirst(int section) { return section == 0; }

// The cell box of a section, without the table's side insets.
QRect innerBox(const AppTableBase* table, int section, const QRect& rect)
{
    QRect r = rect;
    if (isFirst(section))
        r.setLeft(r.left() + kSideInset);
    const int last = table->columnCount() - 1 + (table->hasRowActions() ? 1 : 0);
    if (section == last)
        r.setRight(r.right() - kSideInset);
    return r;
}

QString shownText(const TableCell& cell)
{
    return cell.translate ? kit::tr(cell.text) : cell.text;
}

void paintBadge(QPainter& p, const QRect& box, Qt::Alignment align, const TableCell& cell)
{
    const BadgeToneColors colors = badgeToneColors(*cell.badgeTone);
    const QFont font = AppText::caption().withWeight(600).font();
    const QFontMetricsF fm(font);
    const QString text = shownText(cell);
    const qreal lead = cell.badgeDot ? 12 : 0;
    const qreal h = std::ceil(11.5 * 1.35) + 6;
    const qreal w = qMin<qreal>(box.width(), 16 + lead + fm.horizontalAdvance(text));
    qreal x = box.left();
    if (align & Qt::AlignRight)
        x = box.right() + 1 - w;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - w) / 2;
    const QRectF pill(x, box.center().y() - h / 2 + 0.5, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.fill);
    p.drawRoundedRect(pill, h / 2, h / 2);
    qreal tx = pill.left() + 8;
    if (cell.badgeDot) {
        p.setBrush(colors.foreground);
        p.drawEllipse(QRectF(tx, pill.center().y() - 3, 6, 6));
        tx += 12;
    }
    p.setFont(font);
    p.setPen(colors.foreground);
    p.drawText(QRectF(tx, pill.top(), pill.right() - 8 - tx, h), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               fm.elidedText(text, Qt::ElideRight, pill.right() - 8 - tx));
}

void paintCell(QPainter& p, const QRect& box, Qt::Alignment align, const TableCell& cell)
{
    if (cell.paint) {
        p.save();
        p.setClipRect(box);
        cell.paint(p, box);
        p.restore();
        return;
    }
    if (cell.badgeTone) {
        paintBadge(p, box, align, cell);
        return;
    }
    QRect textBox = box;
    if (cell.avatar > 0) {
        const QString name = cell.text;
        const QColor tint = AvatarInitials::tintFor(name);
        QColor fill = tint;
        fill.setAlphaF(0.12);
        const QRectF circle(box.left(), box.center().y() - cell.avatar / 2.0 + 0.5, cell.avatar, cell.avatar);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(circle);
        p.setFont(AppText::body().withWeight(700).withSize(0.38 * cell.avatar).font());
        p.setPen(tint);
        p.drawText(circle, Qt::AlignCenter | Qt::TextSingleLine, AvatarInitials::initialsFor(name));
        textBox.setLeft(box.left() + cell.avatar + 10);
    }
    if (cell.icon) {
        const QRectF iconBox(textBox.left(), textBox.center().y() - 8 + 0.5, 16, 16);
        icons::paint(p, iconBox, *cell.icon, 16, cell.iconColor.isValid() ? cell.iconColor : AppColors::muted);
        textBox.setLeft(textBox.left() + 16 + 8);
    }
    const TextStyle style = cell.style.value_or(AppText::body().withColor(AppColors::ink));
    const QFont font = style.font();
    const QFontMetricsF fm(font);
    const QString text = shownText(cell);
    const Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
    if (cell.secondary.isEmpty()) {
        p.setFont(font);
        p.setPen(style.color);
        p.drawText(textBox, horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                   fm.elidedText(text, Qt::ElideRight, textBox.width()));
        return;
    }
    const TextStyle small = AppText::caption();
    const QFont smallFont = small.font();
    const QFontMetricsF sfm(smallFont);
    const qreal h1 = style.lineHeightPixels();
    const qreal h2 = small.lineHeightPixels();
    const qreal top = textBox.center().y() - (h1 + h2) / 2 + 0.5;
    p.setFont(font);
    p.setPen(style.color);
    p.drawText(QRectF(textBox.left(), top, textBox.width(), h1), horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(text, Qt::ElideRight, textBox.width()));
    p.setFont(smallFont);
    p.setPen(small.color);
    p.drawText(QRectF(textBox.left(), top + h1, textBox.width(), h2), horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
               sfm.elidedText(cell.secondary, Qt::ElideRight, textBox.width()));
}

}  // namespace

// ---- header ----

TableHeader::TableHeader(AppTableBase* table) : QHeaderView(Qt::Horizontal), table_(table)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setMouseTracking(true);
    setFixedHeight(heightFor());
    setMinimumSectionSize(0);
}

int TableHeader::heightFor()
{
    // Padding, one overline line, and the 1-pixel divider below.
    return kHeaderPadY * 2 + int(std::ceil(AppText::overline().lineHeightPixels())) + 1;
}

QSize TableHeader::sizeHint() const
{
    return QSize(QHeaderView::sizeHint().width(), heightFor());
}

void TableHeader::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), AppColors::surfaceMuted);
    p.fillRect(QRect(0, viewport()->height() - 1, viewport()->width(), 1), AppColors::border);
    p.end();
    QHeaderView::paintEvent(event);
}

void TableHeader::paintSection(QPainter* p, const QRect& rect, int section) const
{
    const QRect area = rect.adjusted(0, 0, 0, -1);
    p->fillRect(area, AppColors::surfaceMuted);
    if (section >= table_->columnCount())
        return;  // the space above the row actions
    const auto& column = table_->columnSpec(section);
    const QRect box = innerBox(table_, section, area).adjusted(kCellInset, 0, -kCellInset, 0);
    const bool sorted = table_->sortColumn() == section;
    const TextStyle style = AppText::overline();
    QFont font = style.font();
    p->setFont(font);
    const QFontMetricsF fm(font);
    const QString label = kit::tr(column.label).toUpper();
    const qreal iconRoom = column.sortable ? 3 + kSortIcon : 0;
    const QString text = fm.elidedText(label, Qt::ElideRight, qMax<qreal>(0, box.width() - iconRoom));
    const qreal contentWidth = fm.horizontalAdvance(text) + iconRoom;
    qreal x = box.left();
    if (column.alignment & Qt::AlignRight)
        x = box.right() + 1 - contentWidth;
    else if (column.alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - contentWidth) / 2;
    p->setPen(sorted ? AppColors::ink : AppColors::muted);
    p->drawText(QRectF(x, area.top(), fm.horizontalAdvance(text) + 1, area.height()),
                Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    if (column.sortable) {
        const QRectF iconBox(x + fm.horizontalAdvance(text) + 3, area.center().y() - kSortIcon / 2.0 + 0.5, kSortIcon,
                             kSortIcon);
        if (sorted) {
            icons::paint(*p, iconBox, table_->sortAscending() ? AppIcon("arrow_upward") : AppIcon("arrow_downward"),
                         kSortIcon, AppColors::brand);
        } else {
            icons::paint(*p, iconBox, AppIcon("unfold_more"), kSortIcon,
                         hovered_ == section ? AppColors::muted : AppColors::faint);
        }
    }
}

void TableHeader::mouseMoveEvent(QMouseEvent* event)
{
    const int section = logicalIndexAt(event->position().toPoint());
    const bool sortable = section >= 0 && section < table_->columnCount() && table_->columnSpec(section).sortable;
    const int hovered = sortable ? section : -1;
    if (hovered != hovered_) {
        hovered_ = hovered;
        setCursor(sortable ? Qt::PointingHandCursor : Qt::ArrowCursor);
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
    pressed_ = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
}

void TableHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const int section = logicalIndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && section >= 0 && section == pressed_)
        table_->pressHeading(section);
    pressed_ = -1;
}

// ---- view ----

TableView::TableView(AppTableBase* table) : table_(table)
{
    setHorizontalHeader(new TableHeader(table));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setAutoScroll(false);
    setWordWrap(false);
    setFocusPolicy(Qt::NoFocus);
    setItemDelegate(new TableDelegate(table, this));
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, AppColors::surface);
    viewport()->setPalette(pal);
}

bool TableView::showsFocusBar(int row) const
{
    return table_->rowsPressable() && keyboardFocus_ && hasFocus() && currentIndex().isValid() &&
           currentIndex().row() == row;
}

QRect TableView::actionRectIn(const QRect& cell, int action) const
{
    const int n = int(table_->actionSpecs().size());
    const int right = cell.right() - kSideInset;
    const int left = right + 1 - n * kActionPitch;
    const int x = left + action * kActionPitch + (kActionPitch - kActionSide);
    return QRect(x, cell.center().y() - kActionSide / 2 + (cell.height() % 2 ? 0 : 1) - 1 + 1, kActionSide, kActionSide);
}

std::pair<int, int> TableView::actionAt(const QPoint& point) const
{
    if (!table_->hasRowActions() || table_->actionSpecs().isEmpty())
        return {-1, -1};
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.column() != table_->columnCount())
        return {-1, -1};
    const QRect cell = visualRect(index);
    for (int a = 0; a < table_->actionSpecs().size(); ++a)
        if (actionRectIn(cell, a).contains(point))
            return {index.row(), a};
    return {-1, -1};
}

void TableView::setHover(int row, int action)
{
    if (row == hoveredRow_ && action == hoveredAction_)
        return;
    const int oldRow = hoveredRow_;
    hoveredRow_ = row;
    hoveredAction_ = action;
    const int columns = model() ? model()->columnCount() : 0;
    for (int r : {oldRow, row}) {
        if (r >= 0 && columns > 0)
            viewport()->update(QRect(visualRect(model()->index(r, 0)).topLeft(),
                                     visualRect(model()->index(r, columns - 1)).bottomRight()));
    }
    updateCursor();
}

void TableView::updateCursor()
{
    const bool hand = hoveredAction_ >= 0 || (hoveredRow_ >= 0 && table_->rowsPressable());
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TableView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const auto [row, action] = actionAt(pos);
    setHover(index.isValid() ? index.row() : -1, action);
}

void TableView::leaveEvent(QEvent* event)
{
    setHover(-1, -1);
    QTableView::leaveEvent(event);
}

void TableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    pressedAction_ = actionAt(pos);
    const QModelIndex index = indexAt(pos);
    pressedRow_ = pressedAction_.first < 0 && index.isValid() && table_->rowsPressable() ? index.row() : -1;
    if (keyboardFocus_) {
        keyboardFocus_ = false;
        viewport()->update();
    }
}

void TableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const auto pressedAction = pressedAction_;
    const int pressedRow = pressedRow_;
    pressedAction_ = {-1, -1};
    pressedRow_ = -1;
    const auto& order = table_->displayOrder();
    if (pressedAction.first >= 0) {
        if (actionAt(pos) == pressedAction && pressedAction.first < order.size())
            table_->actionPressed(pressedAction.second, order[pressedAction.first]);
        return;
    }
    const QModelIndex index = indexAt(pos);
    if (pressedRow >= 0 && index.isValid() && index.row() == pressedRow && pressedRow < order.size())
        table_->rowPressed(order[pressedRow]);
}

void TableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TableView::keyPressEvent(QKeyEvent* event)
{
    const int rows = model() ? model()->rowCount() : 0;
    if (!table_->rowsPressable() || rows == 0) {
        event->ignore();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (mods == Qt::NoModifier && row < table_->displayOrder().size()) {
            table_->rowPressed(table_->displayOrder()[row]);
            return;
        }
        break;
    case Qt::Key_Down: row = qMin(rows - 1, row + 1); break;
    case Qt::Key_Up: row = qMax(0, row - 1); break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = rows - 1; break;
    default: event->ignore(); return;
    }
    keyboardFocus_ = true;
    setCurrentIndex(model()->index(row, 0));
    viewport()->update();
    event->accept();
}

void TableView::focusInEvent(QFocusEvent* event)
{
    const auto reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
        keyboardFocus_ = true;
        if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
            setCurrentIndex(model()->index(0, 0));
    } else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        keyboardFocus_ = false;
    }
    QTableView::focusInEvent(event);
    viewport()->update();
}

void TableView::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        keyboardFocus_ = false;
    QTableView::focusOutEvent(event);
    viewport()->update();
}

bool TableView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto [row, action] = actionAt(help->pos());
        if (action >= 0) {
            const QString tip = kit::tr(table_->actionSpecs()[action].tooltip);
            QToolTip::showText(help->globalPos(), kit::plainToolTip(tip), viewport(),
                               actionRectIn(visualRect(model()->index(row, table_->columnCount())), action));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QTableView::viewportEvent(event);
}

void TableView::wheelEvent(QWheelEvent* event)
{
    // The page scrolls, not the table: hand vertical wheel turns up to it.
    if (qAbs(event->angleDelta().y()) > qAbs(event->angleDelta().x())) {
        event->ignore();
        return;
    }
    QTableView::wheelEvent(event);
}

// ---- delegate ----

TableDelegate::TableDelegate(AppTableBase* table, TableView* view) : QStyledItemDelegate(view), table_(table), view_(view) {}

QSize TableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(0, table_->rowHeight());
}

void TableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const int section = index.column();
    const QRect rect = option.rect;
    const bool rowHovered = table_->rowsPressable() && view_->hoveredRow() == row;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(rect, rowHovered ? AppColors::hover : AppColors::surface);
    const int rows = index.model()->rowCount();
    if (row < rows - 1)
        p->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), AppColors::border);
    if (section == 0 && view_->showsFocusBar(row))
        p->fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), AppColors::brand);

    const QList<int>& order = table_->displayOrder();
    if (row >= order.size()) {
        p->restore();
        return;
    }
    if (section == table_->columnCount()) {
        // Row actions, as icon buttons of 28.
        const auto& actions = table_->actionSpecs();
        for (int a = 0; a < actions.size(); ++a) {
            const QRect box = view_->actionRectIn(rect, a);
            const bool hovered = view_->hoveredRow() == row && view_->hoveredAction() == a;
            if (hovered) {
                p->setPen(Qt::NoPen);
                p->setBrush(AppColors::hover.darker(102));
                p->drawRoundedRect(QRectF(box), AppRadius::br, AppRadius::br);
            }
            QColor color = AppColors::faint;
            if (actions[a].danger)
                color = AppColors::danger;
            else if (rowHovered)
                color = AppColors::inkSoft;
            icons::paint(*p, QRectF(box), actions[a].icon, 0.55 * kActionSide, color);
        }
        p->restore();
        return;
    }
    const auto& column = table_->columnSpec(section);
    const QRect box = innerBox(table_, section, rect).adjusted(kCellInset, 0, -kCellInset, -1);
    paintCell(*p, box, column.alignment, table_->cellFor(order[row], section));
    p->restore();
}
