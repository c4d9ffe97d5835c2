/*
 * Measures and draws what a table cell holds: a checkbox, a picture and an icon from the left,
 * then lines of text or a pill. contentHeight() answers for the row's height without padding,
 * paint() centres the same content in the box it is given, and cutText() returns a cell's full
 * text when painting would shorten some of it. They work through shared helpers for text heights,
 * the box left for text and the pill's width, so a change to a distance has to reach them all.
 */
#include "ui/table/cell_painter.h"

#include "ui/avatar_initials.h"
#include "ui/table/table_pictures.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionButton>
#include <QWidget>

#include <cmath>

namespace table_cells {

namespace {

constexpr int kCheckBox = 24;
constexpr int kIcon = 16;
constexpr int kTrailingIcon = 14;
constexpr int kPictureGap = AppSpacing::s10;
constexpr int kCheckGap = AppSpacing::s8;
constexpr int kIconGap = AppSpacing::s8;
constexpr int kTrailingGap = AppSpacing::s4;
constexpr int kBadgeGap = AppSpacing::s2;

TextStyle firstStyle(const TableCell& cell)
{
    return cell.style.value_or(AppText::body().withColor(AppColors::ink));
}
TextStyle secondStyle(const TableCell& cell)
{
    return cell.secondaryStyle.value_or(AppText::caption());
}
TextStyle thirdStyle(const TableCell& cell)
{
    return cell.tertiaryStyle.value_or(AppText::caption());
}

qreal badgeHeight()
{
    // The 6 is split above and below the caption line, whose height is rounded up first: a line of
    // 15.6 gives a pill of 22.
    return std::ceil(AppText::caption().lineHeightPixels()) + 6;
}

// The lines of text a cell shows, top to bottom, with their styles.
struct Line {
    QString text;
    TextStyle style;
};

QList<Line> linesOf(const TableCell& cell)
{
    // The first line is there even when its text is empty, as textBlockHeight() counts it too; the
    // others join only when they have text.
    QList<Line> lines{{cell.text.shown(), firstStyle(cell)}};
    if (!cell.secondary.isEmpty())
        lines.append({cell.secondary.shown(), secondStyle(cell)});
    if (!cell.tertiary.isEmpty())
        lines.append({cell.tertiary.shown(), thirdStyle(cell)});
    return lines;
}

qreal textBlockHeight(const TableCell& cell)
{
    // With a tone the cell's text becomes the pill itself, so the further lines and the badge
    // below take no height; paint() leaves them out likewise.
    if (cell.badgeTone)
        return badgeHeight();
    qreal h = std::ceil(firstStyle(cell).lineHeightPixels());
    if (!cell.secondary.isEmpty())
        h += std::ceil(secondStyle(cell).lineHeightPixels());
    if (!cell.tertiary.isEmpty())
        h += std::ceil(thirdStyle(cell).lineHeightPixels());
    if (cell.badgeBelow)
        h += kBadgeGap + badgeHeight();
    return h;
}

bool onlyACheck(const TableCell& cell)
{
    return cell.check && cell.text.isEmpty() && !cell.picture && !cell.icon && !cell.badgeTone && !cell.badgeBelow;
}

QFont pillFont()
{
    return AppText::caption().withWeight(600).font();
}

// The width a pill of `text` takes in a box `room` wide, and the room its text has inside it.
struct PillFit {
    qreal width = 0;
    qreal textRoom = 0;
};

PillFit pillFit(qreal room, const QString& text, bool dot)
{
    const QFontMetricsF fm(pillFont());
    const qreal lead = dot ? 12 : 0;
    // 16 is 8 at either end, 12 the dot of 6 and its gap. A text of 50 with a dot wants 78; in a
    // room of 60 the pill is 60 wide and leaves 32 for the text.
    const qreal w = qMin<qreal>(room, 16 + lead + fm.horizontalAdvance(text));
    return {w, w - 16 - lead};
}

// A pill of `badge` starting at `x` (or ending there, for right alignment) with its top at `top`.
void paintPill(QPainter& p, const QRect& box, Qt::Alignment align, qreal top, const TableBadge& badge)
{
    const BadgeToneColors colors = badgeToneColors(badge.tone);
    const QFont font = pillFont();
    const QFontMetricsF fm(font);
    const QString text = badge.label.shown();
    const qreal h = badgeHeight();
    const qreal w = pillFit(box.width(), text, badge.dot).width;
    qreal x = box.left();
    // QRect::right() is the last pixel inside, one less than the edge, hence the + 1: a pill of 40
    // in a box of 100 from 0 starts at 60.
    if (align & Qt::AlignRight)
        x = box.right() + 1 - w;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - w) / 2;
    const QRectF pill(x, top, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.fill);
    p.drawRoundedRect(pill, h / 2, h / 2);
    qreal tx = pill.left() + 8;
    if (badge.dot) {
        p.setBrush(colors.foreground);
        p.drawEllipse(QRectF(tx, pill.center().y() - 3, 6, 6));
        tx += 12;
    }
    p.setFont(font);
    p.setPen(colors.foreground);
    // This width equals pillFit()'s textRoom, which cutText() relies on to tell whether the label
    // was shortened here.
    p.drawText(QRectF(tx, pill.top(), pill.right() - 8 - tx, h), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               fm.elidedText(text, Qt::ElideRight, pill.right() - 8 - tx));
}

// The box left for a cell's lines or pill once its checkbox, picture and icon took their places.
QRect textBoxOf(const QRect& box, const TableCell& cell)
{
    // Moving the left edge keeps the right one, so the box narrows and may end with no width;
    // paint() and cutText() both test for that. The steps have to match those by which paint()
    // advances.
    QRect textBox = box;
    if (cell.check)
        textBox.setLeft(textBox.left() + kCheckBox + kCheckGap);
    if (cell.picture)
        textBox.setLeft(textBox.left() + cell.picture->size + kPictureGap);
    if (cell.icon)
        textBox.setLeft(textBox.left() + kIcon + kIconGap);
    return textBox;
}

// The width a line has: the first gives room to its trailing mark.
qreal lineRoom(const QRect& textBox, const TableCell& cell, bool first)
{
    qreal room = textBox.width();
    if (first && cell.trailingIcon)
        room = qMax<qreal>(0, room - kTrailingGap - kTrailingIcon);
    return room;
}

bool cutAt(const QFont& font, const QString& text, qreal room)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, room) != text;
}

void paintCheck(QPainter& p, const QRect& area, const TableCheck& check, const PaintContext& context)
{
    if (!context.widget)
        return;
    QStyleOptionButton option;
    option.initFrom(context.widget);
    // The style's indicator may be smaller than the 24-pixel area, so it is centred there. The + 1
    // makes up for center() rounding down: for an area from 0 and a side of 16, 11 - 8 + 1 = 4
    // leaves 4 on both sides.
    const int side = context.widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, nullptr);
    option.rect = QRect(area.center().x() - side / 2 + 1, area.center().y() - side / 2 + 1, side, side);
    // initFrom() copied the widget's state, which is cleared so the checkbox shows its own.
    option.state = QStyle::State_None;
    option.state |= check.ticked ? QStyle::State_On : QStyle::State_Off;
    if (check.enabled)
        option.state |= QStyle::State_Enabled;
    if (check.enabled && context.checkHovered)
        option.state |= QStyle::State_MouseOver;
    context.widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, context.widget);
}

void paintPicture(QPainter& p, const QRectF& box, const TablePicture& picture, const PaintContext& context)
{
    QImage image;
    // Asked for in device pixels to stay sharp: a size of 32 on a screen of ratio 1.5 requests 48.
    // A null image falls through to the icon or the initials.
    if (context.pictures && !picture.url.trimmed().isEmpty())
        image = context.pictures->picture(picture.url, int(std::ceil(picture.size * p.device()->devicePixelRatioF())));
    if (!image.isNull()) {
        AvatarInitials::paintPicture(p, box, image, picture.radius);
        return;
    }
    if (picture.fallbackIcon) {
        const qreal radius = picture.radius.value_or(box.width() / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::brandSoft);
        p.drawRoundedRect(box, radius, radius);
        icons::paint(p, box, *picture.fallbackIcon, box.width() / 2, AppColors::brand);
        return;
    }
    AvatarInitials::paintInitials(p, box, picture.initialsOf, AvatarInitials::tintFor(picture.initialsOf));
}

}  // namespace

int contentHeight(const TableCell& cell)
{
    // A cell that paints itself is not asked how tall it is: it gets one line of its first style,
    // and paint() clips it to the box.
    if (cell.paint)
        return int(std::ceil(firstStyle(cell).lineHeightPixels()));
    qreal h = onlyACheck(cell) ? 0 : textBlockHeight(cell);
    if (cell.check)
        h = qMax<qreal>(h, kCheckBox);
    if (cell.picture)
        h = qMax<qreal>(h, cell.picture->size);
    if (cell.icon)
        h = qMax<qreal>(h, kIcon);
    return int(std::ceil(h));
}

int contentHeight(const TableCellShape& shape)
{
    // The tallest cell the shape allows, measured the way a real cell is.
    TableCell sample;
    sample.style = shape.style;
    // The letter merely makes a line count, since heights come from the styles. The shape's style
    // applies to the first line alone; the lower ones are measured as captions.
    sample.text = QStringLiteral("M");
    if (shape.lines >= 2)
        sample.secondary = QStringLiteral("M");
    if (shape.lines >= 3)
        sample.tertiary = QStringLiteral("M");
    if (shape.badgeBelow)
        sample.badgeBelow = TableBadge{};
    int h = contentHeight(sample);
    // Compared separately, because a tone in the sample would replace its lines and hide their
    // height.
    if (shape.badge)
        h = qMax(h, int(std::ceil(badgeHeight())));
    if (shape.picture > 0)
        h = qMax(h, shape.picture);
    if (shape.check)
        h = qMax(h, kCheckBox);
    return h;
}

QRect checkRect(const QRect& box, Qt::Alignment align, const TableCell& cell)
{
    if (!cell.check)
        return {};
    int x = box.left();
    // Beside other content the box stays at the left whatever the alignment, since textBoxOf()
    // starts the text to its right. Painting and the table's click area both use this rectangle.
    if (onlyACheck(cell)) {
        if (align & Qt::AlignRight)
            x = box.right() + 1 - kCheckBox;
        else if (align & Qt::AlignHCenter)
            x = box.left() + (box.width() - kCheckBox) / 2;
    }
    return QRect(x, box.top() + (box.height() - kCheckBox) / 2, kCheckBox, kCheckBox);
}

void paint(QPainter& p, const QRect& box, Qt::Alignment align, const TableCell& cell, const PaintContext& context)
{
    if (cell.paint) {
        // Whatever the cell's own painter changes, clip included, is undone before the next cell
        // is drawn.
        p.save();
        p.setClipRect(box);
        cell.paint(p, box);
        p.restore();
        return;
    }
    int left = box.left();
    if (cell.check) {
        paintCheck(p, checkRect(box, align, cell), *cell.check, context);
        if (onlyACheck(cell))
            return;
        left += kCheckBox + kCheckGap;
    }
    if (cell.picture) {
        const int side = cell.picture->size;
        const QRectF pictureBox(left, box.top() + (box.height() - side) / 2.0, side, side);
        paintPicture(p, pictureBox, *cell.picture, context);
        left += side + kPictureGap;
    }
    if (cell.icon) {
        const QRectF iconBox(left, box.top() + (box.height() - kIcon) / 2.0, kIcon, kIcon);
        icons::paint(p, iconBox, *cell.icon, kIcon, cell.iconColor.isValid() ? cell.iconColor : AppColors::muted);
    }
    const QRect textBox = textBoxOf(box, cell);
    if (textBox.width() <= 0)
        return;
    // Lines and the badge below are centred as one block, so its height has to be the sum of the
    // steps y takes further down.
    const qreal blockHeight = textBlockHeight(cell);
    const qreal top = box.top() + (box.height() - blockHeight) / 2;
    if (cell.badgeTone) {
        paintPill(p, textBox, align, top, TableBadge{cell.text, *cell.badgeTone, cell.badgeDot});
        return;
    }
    const Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
    qreal y = top;
    bool first = true;
    for (const Line& line : linesOf(cell)) {
        const QFont font = line.style.font();
        const QFontMetricsF fm(font);
        const qreal h = std::ceil(line.style.lineHeightPixels());
        const qreal room = lineRoom(textBox, cell, first);
        const bool mark = first && cell.trailingIcon;
        const QString text = fm.elidedText(line.text, Qt::ElideRight, room);
        const qreal width = qMin(room, fm.horizontalAdvance(text));
        // The mark follows the text, so the pair is placed together by the alignment.
        qreal x = textBox.left();
        const qreal pair = width + (mark ? kTrailingGap + kTrailingIcon : 0);
        if (horizontal & Qt::AlignRight)
            x = textBox.right() + 1 - pair;
        else if (horizontal & Qt::AlignHCenter)
            x = textBox.left() + (textBox.width() - pair) / 2;
        p.setFont(font);
        p.setPen(line.style.color);
        p.drawText(QRectF(x, y, width + 1, h), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        if (mark) {
            const QRectF iconBox(x + width + kTrailingGap, y + (h - kTrailingIcon) / 2, kTrailingIcon, kTrailingIcon);
            icons::paint(p, iconBox, *cell.trailingIcon, kTrailingIcon,
                         cell.trailingIconColor.isValid() ? cell.trailingIconColor : AppColors::muted);
        }
        y += h;
        first = false;
    }
    // y now stands just under the last line, so the pill's top matches the gap counted in
    // textBlockHeight().
    if (cell.badgeBelow)
        paintPill(p, textBox, align, y + kBadgeGap, *cell.badgeBelow);
}

QString cutText(const QRect& box, const TableCell& cell)
{
    if (cell.paint || onlyACheck(cell))
        return {};
    const QRect textBox = textBoxOf(box, cell);
    if (textBox.width() <= 0)
        return {};
    const auto pillCut = [&](const QString& text, bool dot) {
        return cutAt(pillFont(), text, pillFit(textBox.width(), text, dot).textRoom);
    };
    if (cell.badgeTone) {
        const QString text = cell.text.shown();
        return pillCut(text, cell.badgeDot) ? text : QString();
    }
    QStringList whole;
    bool cut = false;
    bool first = true;
    for (const Line& line : linesOf(cell)) {
        // Collects the lines that fit as well: if a title is cut and the line under it is not,
        // both are returned, one per line. With nothing cut the result is empty.
        whole.append(line.text);
        cut = cut || cutAt(line.style.font(), line.text, lineRoom(textBox, cell, first));
        first = false;
    }
    if (cell.badgeBelow) {
        const QString text = cell.badgeBelow->label.shown();
        whole.append(text);
        cut = cut || pillCut(text, cell.badgeBelow->dot);
    }
    whole.removeAll(QString());
    return cut ? whole.join(QLatin1Char('\n')) : QString();
}

}  // namespace table_cells
