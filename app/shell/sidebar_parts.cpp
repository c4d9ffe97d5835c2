/*
 * Draws and lays out the sidebar's navigation tiles, together with a logo tile and a name label
 * that draw themselves. A tile's look follows from its active, collapsed, hovered and focused
 * state: changes set new targets for three animated colours, and painting reads their current
 * values. Label and badge are child widgets without a layout, so whatever changes their size or
 * visibility has to end in place(). The unread count comes from the shared NotificationCenter,
 * whose change signal refreshes the badge.
 */
#include "shell/sidebar_parts.h"

#include "i18n/i18n.h"
#include "state/notification_center.h"
#include "ui/bordered_box.h"
#include "ui/icons/app_icon.h"
#include "ui/logo_mark.h"
#include "ui/plain_text.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"
#include "ui/tokens/app_radius.h"
#include "ui/tr.h"

#include <QFontMetricsF>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace sidebar_detail {

namespace {

constexpr int kLogoSide = 34;
// Leaves 34 - 2 * 3 = 28 px each way for the picture.
constexpr int kLogoPadding = 3;

// Shared by fill, outline and glyph, so the three colours of a tile ease at the same pace.
constexpr std::chrono::milliseconds kTileAnimation = AppDurations::control;
constexpr int kTileHeight = 34;
constexpr int kIconSize = 18;
constexpr int kBadgeInset = AppSpacing::s8;

}  // namespace

LogoMark::LogoMark(QWidget* parent) : QWidget(parent), mark_(logoMarkPixmap())
{
    setFixedSize(kLogoSide, kLogoSide);
}

void LogoMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QColor edge = AppColors::brand;
    edge.setAlphaF(0.15);
    paintBorderedBox(painter, rect(), AppColors::white, edge, AppRadius::br);
    // Without a picture the bordered white tile is still drawn, empty.
    if (!mark_.isNull()) {
        const QRect inner = rect().adjusted(kLogoPadding, kLogoPadding, -kLogoPadding, -kLogoPadding);
        // Scales to fit without distortion, then centres the result. A 56 x 28 mark becomes 28 x
        // 14 and is drawn at x = 3, y = 3 + (28 - 14) / 2 = 10.
        const QSize fitted = mark_.size().scaled(inner.size(), Qt::KeepAspectRatio);
        const QRect box(QPoint(inner.x() + (inner.width() - fitted.width()) / 2,
                               inner.y() + (inner.height() - fitted.height()) / 2),
                        fitted);
        painter.drawPixmap(box, mark_);
    }
}

NameLabel::NameLabel(const TextStyle& style, QWidget* parent) : QWidget(parent), style_(style)
{
    // The widget's own font is set so that measuring, eliding and painting, which all read font(),
    // agree with each other.
    setFont(style_.font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void NameLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    // The size hint depends on the text, so the surrounding layout has to ask for it again; a
    // repaint alone would keep the old width.
    updateGeometry();
    update();
}

void NameLabel::setMaximumTextWidth(int width)
{
    // The stored value caps the size hint, while setMaximumWidth() caps the width the widget can
    // really be given.
    maxTextWidth_ = width;
    setMaximumWidth(width);
    updateGeometry();
}

QString NameLabel::shownText() const
{
    const QFontMetricsF metrics(font());
    return metrics.elidedText(text_, Qt::ElideRight, width());
}

QSize NameLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounds up and adds a spare pixel so that a label given its hinted width does not elide by
    // rounding: a 87.2 px text asks for 88 + 1 = 89. With a maximum of 60 it asks for 60 and is
    // elided.
    const int width = std::min(maxTextWidth_, int(std::ceil(metrics.horizontalAdvance(text_))) + 1);
    return QSize(width, int(std::ceil(style_.lineHeightPixels())));
}

QSize NameLabel::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the label as far as it needs, with the ellipsis taking up
    // the loss; the height stays that of one line.
    return QSize(0, sizeHint().height());
}

void NameLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(style_.color);
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownText());
}

NavTile::NavTile(const NavItem& item, std::function<void()> onTap)
    : item_(item),
      label_(new Tr(UiText(item.labelText()), AppText::body(), this)),
      fill_(this, kTileAnimation),
      outline_(this, kTileAnimation),
      glyph_(this, kTileAnimation)
{
    setObjectName(QStringLiteral("navTile.") + sectionSlug(item.section));
    setFixedHeight(kTileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label_->setElideMode(Qt::ElideRight);
    // Label and badge let the mouse through, so hovering and clicking on them count for the tile
    // beneath.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Other sections keep badge_ null, which is why refreshBadge() and place() test it.
    if (item.section == Section::notifications) {
        badge_ = new StatusBadge(UiText(), BadgeTone::danger, this);
        badge_->setObjectName(QStringLiteral("navTileBadge"));
        badge_->setDot(false);
        badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // With `this` as the context object, the connection ends when the tile is destroyed.
        connect(&NotificationCenter::instance(), &NotificationCenter::changed, this, [this] { refreshBadge(); });
    }
    retranslate(this, [this] { setSemanticLabel(trText(item_.labelText())); });
    setOnTap(std::move(onTap));
    // The setters return early when nothing changes, so the initial inactive, expanded look is
    // applied here by hand.
    refreshLabelStyle();
    refreshBadge();
    onStateChanged();
}

void NavTile::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    refreshLabelStyle();
    onStateChanged();
}

void NavTile::setCollapsed(bool collapsed)
{
    if (collapsed == collapsed_)
        return;
    collapsed_ = collapsed;
    label_->setVisible(!collapsed_);
    // The rail has no labels: the tooltip names the entry instead (as the table spells it).
    setToolTip(collapsed_ ? kit::plainToolTip(item_.labelText()) : QString());
    // Refreshing the badge places the children only if the tile has one; the place() that follows
    // covers the others, whose icon position changes with collapsing too.
    refreshBadge();
    place();
    update();
}

void NavTile::onStateChanged()
{
    // Active wins over hovered for fill and glyph, while focus shows only in the outline, so an
    // active tile can still be seen to have the focus.
    fill_.setTarget(active_ ? AppColors::brandSoft : hovered() ? AppColors::hover : AppColors::transparent);
    outline_.setTarget(focused() ? AppColors::brand : AppColors::transparent);
    glyph_.setTarget(active_ ? AppColors::brand : hovered() ? AppColors::inkSoft : AppColors::muted);
    update();
}

void NavTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_.current());
    painter.drawRoundedRect(box, AppRadius::br, AppRadius::br);
    // Tests the current alpha, not focused(), so the outline is still drawn while it fades out
    // after the focus has left.
    if (outline_.current().alpha() > 0) {
        painter.setPen(QPen(outline_.current(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Half the 1.5 px pen lies outside its path, so insetting by 0.75 keeps the whole stroke
        // within the widget.
        painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), AppRadius::br, AppRadius::br);
    }
    if (active_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::brand);
        // The active bar is 3 x 16 px at the left edge; in a 34 px tile it starts at y = (34 - 16)
        // / 2 = 9.
        painter.drawRoundedRect(QRectF(1, (height() - 16) / 2.0, 3, 16), 2, 2);
    }
    icons::paint(painter, QRectF(iconLeft(), (height() - kIconSize) / 2.0, kIconSize, kIconSize), item_.icon, kIconSize,
                 glyph_.current());
}

void NavTile::resizeEvent(QResizeEvent* event)
{
    Interactive::resizeEvent(event);
    place();
}

bool NavTile::event(QEvent* event)
{
    // Only the collapsed rail places its tooltip itself. Returning true stops the default
    // handling, which would show the tip near the cursor. Passing rect() makes the tip go away
    // once the cursor leaves the tile.
    if (event->type() == QEvent::ToolTip && collapsed_) {
        // Above the tile, where it does not cover the next entry.
        const QString text = toolTip();
        const QFontMetrics metrics(QToolTip::font());
        const int tipHeight = metrics.height() + 8;
        const QPoint anchor = mapToGlobal(QPoint(0, -tipHeight - 20));
        QToolTip::showText(anchor, text, this, rect());
        return true;
    }
    return Interactive::event(event);
}

void NavTile::refreshLabelStyle()
{
    label_->setTextStyle(active_ ? AppText::body().withWeight(600).withColor(AppColors::brand)
                                 : AppText::body().withWeight(500).withColor(AppColors::ink));
    // The weight changes with the active state and may change the label's height, so it is
    // positioned again.
    place();
}

void NavTile::refreshBadge()
{
    if (!badge_)
        return;
    const int count = NotificationCenter::instance().unreadCount();
    badge_->setLabel(UiText::asIs(QString::number(count)));
    // A count of zero hides the badge, and so does the collapsed rail, whatever the count.
    badge_->setVisible(!collapsed_ && count > 0);
    place();
}

// Works from the right edge inwards: the badge, if shown, takes its hinted size, and the label
// gets what is left between icon and badge. With no badge the label ends 10 px before the edge.
void NavTile::place()
{
    int right = width() - 10;
    // isHidden() reports the badge's own flag. isVisible() would also be false while a parent is
    // not yet shown, and the label would then be laid out over the badge's space.
    if (badge_ && !badge_->isHidden()) {
        const QSize size = badge_->sizeHint();
        const int left = width() - kBadgeInset - size.width();
        badge_->setGeometry(left, (height() - size.height()) / 2, size.width(), size.height());
        right = left - kBadgeInset;
    }
    const int left = iconLeft() + kIconSize + kLabelGap;
    const int labelHeight = label_->sizeHint().height();
    // On a narrow rail the space can come out negative; the width then stays at 0.
    label_->setGeometry(left, (height() - labelHeight) / 2, std::max(0, right - left), labelHeight);
}

}  // namespace sidebar_detail
