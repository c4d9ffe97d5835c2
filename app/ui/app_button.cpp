/*
 * Draws a push button and derives its colours, size and press action from a few stored values. A
 * setter stores its value, then calls sync when it bears on the action or colours, or asks for a
 * new layout when it bears on size. sync hands the action to Interactive, runs the spinner timer
 * and calls onStateChanged, which retargets three easing colours. sizeHint and paintEvent add up
 * the same widths separately, so a change to one must be made in the other.
 */
#include "ui/app_button.h"

#include "ui/kit_tr.h"
#include "ui/plain_text.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kIconGap = 7;
constexpr qreal kSpinnerGap = 8;
constexpr qreal kRingGap = 2;  // between a filled button's focus outline and its fill

}  // namespace

AppButton::Metrics AppButton::metricsFor(AppButtonSize size)
{
    switch (size) {
    case AppButtonSize::sm: return {28, 10, 12, 15};
    case AppButtonSize::md: return {34, 14, 13, 17};
    case AppButtonSize::lg: return {42, 18, 14, 18};
    }
    // Each enumerator returns above; a value from outside the enum gets the md metrics.
    return {34, 14, 13, 17};
}

// Works from its arguments alone. Hover, press and focus count only while there is an action and
// no loading, and pressed wins over hovered.
AppButton::Look AppButton::lookFor(AppButtonVariant variant, const State& s)
{
    const bool enabled = s.hasAction && !s.loading;
    const bool hovered = enabled && s.hovered;
    const bool pressed = enabled && s.pressed;
    Look look{};
    look.borderWidth = 1;
    switch (variant) {
    case AppButtonVariant::primary:
        look.fill = pressed ? AppColors::brandPressed : hovered ? AppColors::brandHover : AppColors::brand;
        look.border = Qt::transparent;
        look.content = AppColors::white;
        break;
    case AppButtonVariant::secondary:
        look.fill = pressed ? AppColors::brandSoftPressed : hovered ? AppColors::hover : AppColors::surface;
        look.border = hovered ? AppColors::borderStrong : AppColors::border;
        look.content = AppColors::ink;
        break;
    case AppButtonVariant::ghost:
        look.fill = pressed ? AppColors::brandSoftPressed : hovered ? AppColors::brandSoft : QColor(Qt::transparent);
        look.border = Qt::transparent;
        look.content = AppColors::brand;
        break;
    case AppButtonVariant::danger:
        look.fill = pressed ? AppColors::dangerPressed : hovered ? AppColors::dangerHover : AppColors::danger;
        look.border = Qt::transparent;
        look.content = AppColors::white;
        break;
    }
    // Without an action, a filled variant swaps both fill and content; secondary and ghost change
    // only their content, and do so while loading too.
    if (!enabled) {
        const bool filled = variant == AppButtonVariant::primary || variant == AppButtonVariant::danger;
        if (filled && !s.loading) {
            look.fill = AppColors::border;
            look.content = AppColors::faint;
        } else if (!filled) {
            look.content = AppColors::faint;
        }
        // A loading primary or danger button keeps its colours: it is busy, not unavailable.
    }
    // Focus replaces the variant's own border, including the transparent ones, with a 2 pixel
    // outline.
    if (enabled && s.focused) {
        look.border = AppColors::brand;
        look.borderWidth = 2;
    }
    return look;
}

AppButton::AppButton(const UiText& label, AppButtonVariant variant, AppButtonSize size, QWidget* parent)
    : Interactive(parent),
      label_(label),
      variant_(variant),
      size_(size),
      fill_(this, AppDurations::control),
      border_(this, AppDurations::control),
      content_(this, AppDurations::control)
{
    // Maximum lets a layout shrink the button below its size hint, where the caption is elided,
    // but not stretch it; setFullWidth swaps this for Expanding.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    spinnerTimer_.setInterval(16);
    connect(&spinnerTimer_, &QTimer::timeout, this, [this] {
        // 8 degrees every 16 ms makes 45 ticks, or about 720 ms, for a full turn.
        spinnerAngle_ = (spinnerAngle_ + 8) % 360;
        update();
    });
    kit::onLanguageChanged(this, [this] { refreshTexts(); });
    refreshTexts();
    // This first sync also gives the three colours their first target, which they take without
    // easing.
    sync();
}

void AppButton::setLabel(const UiText& label)
{
    label_ = label;
    refreshTexts();
}

void AppButton::setOnPressed(std::function<void()> onPressed)
{
    onPressed_ = std::move(onPressed);
    sync();
}

void AppButton::setLoading(bool loading)
{
    if (loading_ == loading)
        return;
    loading_ = loading;
    sync();
    // The spinner replaces the leading icon and the trailing icon is dropped while loading, so the
    // wanted width changes.
    updateGeometry();
}

void AppButton::setVariant(AppButtonVariant variant)
{
    variant_ = variant;
    sync();
}

void AppButton::setButtonSize(AppButtonSize size)
{
    size_ = size;
    updateGeometry();
    update();
}

void AppButton::setIcon(std::optional<AppIcon> icon)
{
    icon_ = icon;
    updateGeometry();
    update();
}

void AppButton::setTrailingIcon(std::optional<AppIcon> icon)
{
    trailingIcon_ = icon;
    updateGeometry();
    update();
}

void AppButton::setFullWidth(bool fullWidth)
{
    fullWidth_ = fullWidth;
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    updateGeometry();
}

void AppButton::setTooltip(const UiText& tooltip)
{
    tooltip_ = tooltip;
    refreshTexts();
}

void AppButton::refreshTexts()
{
    // Layout and painting measure this stored string, so a language change reaches them only
    // through this method.
    shownLabel_ = label_.shown();
    setSemanticLabel(shownLabel_);
    setToolTip(kit::plainToolTip(tooltip_.shown()));
    updateGeometry();
    update();
}

void AppButton::sync()
{
    // The action reaches Interactive only while the button is enabled.
    if (isActionable()) {
        // The lambda owns a copy of the action, so a new onPressed_ takes effect only when sync
        // runs again.
        auto action = onPressed_;
        setOnTap([action] { action(); });
    } else {
        setOnTap(nullptr);
    }
    if (loading_)
        spinnerTimer_.start();
    else
        spinnerTimer_.stop();
    // A new variant, action or loading state alters the colours without any hover, press or focus
    // change, so they are recomputed here.
    onStateChanged();
}

AppButton::Look AppButton::look() const
{
    return lookFor(variant_, State{static_cast<bool>(onPressed_), loading_, hovered(), pressed(), focused()});
}

void AppButton::onStateChanged()
{
    const Look l = look();
    fill_.setTarget(l.fill);
    border_.setTarget(l.border);
    content_.setTarget(l.content);
    update();
}

QFont AppButton::captionFont() const
{
    return AppText::bodyStrong().withSize(metricsFor(size_).captionSize).font();
}

QSize AppButton::sizeHint() const
{
    const Metrics m = metricsFor(size_);
    const QFontMetricsF fm(captionFont());
    // Example for md with a leading icon and a 40.5 pixel label: 28 + 40.5 + 17 + 7 = 92.5,
    // rounded up to 93 so that the label is not elided at its own hint.
    qreal w = 2 * m.inset + fm.horizontalAdvance(shownLabel_);
    if (loading_)
        w += (m.iconSize - 3) + kSpinnerGap;
    else if (icon_)
        w += m.iconSize + kIconGap;
    if (trailingIcon_ && !loading_)
        w += kIconGap + m.iconSize;
    return QSize(int(std::ceil(w)), m.height);
}

QSize AppButton::minimumSizeHint() const
{
    const Metrics m = metricsFor(size_);
    // Room for the insets and one icon only, 28 + 17 = 45 for md; the caption gives way by
    // eliding.
    return QSize(2 * m.inset + m.iconSize, m.height);
}

void AppButton::paintEvent(QPaintEvent*)
{
    const Metrics m = metricsFor(size_);
    const Look l = look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const qreal bw = l.borderWidth;
    p.setPen(Qt::NoPen);
    const bool filled = variant_ == AppButtonVariant::primary || variant_ == AppButtonVariant::danger;
    if (filled && focused()) {
        // A brand outline on a brand fill would not show: the outline sits at the edge, a ring of
        // the surface colour parts it from the fill.
        p.setBrush(AppColors::surface);
        p.drawRoundedRect(box, AppRadius::br, AppRadius::br);
        // With the 2 pixel focus outline this is 4: the fill starts after the outline and a 2
        // pixel ring. The corner radius shrinks as well, so the curves stay close to parallel.
        const qreal inset = bw + kRingGap;
        p.setBrush(fill_.current());
        p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), AppRadius::br - inset / 2,
                          AppRadius::br - inset / 2);
    } else {
        p.setBrush(fill_.current());
        p.drawRoundedRect(box, AppRadius::br, AppRadius::br);
    }
    if (border_.current().alpha() > 0) {
        p.setPen(QPen(border_.current(), bw));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so moving the path in by half the pen width keeps the
        // whole stroke inside the widget.
        p.drawRoundedRect(box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), AppRadius::br - bw / 2,
                          AppRadius::br - bw / 2);
    }

    const QColor content = content_.current();
    const QFont font = captionFont();
    const QFontMetricsF fm(font);
    qreal lead = 0;
    if (loading_)
        lead = (m.iconSize - 3) + kSpinnerGap;
    else if (icon_)
        lead = m.iconSize + kIconGap;
    const qreal trail = trailingIcon_ && !loading_ ? kIconGap + m.iconSize : 0;
    // What is left for the caption, never below zero. An md button 100 wide with a leading icon
    // leaves 100 - 28 - 24 = 48 pixels.
    const qreal room = qMax<qreal>(0, width() - 2 * m.inset - lead - trail);
    const QString caption = fm.elidedText(shownLabel_, Qt::ElideRight, room);
    const qreal rowWidth = lead + fm.horizontalAdvance(caption) + trail;
    // Centres icon, caption and trailing icon as one row, using the width of the caption after
    // eliding; x then moves right past each part as it is drawn.
    qreal x = (width() - rowWidth) / 2;
    const qreal cy = height() / 2.0;

    if (loading_) {
        const qreal side = m.iconSize - 3;
        p.setPen(QPen(content, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, anticlockwise, so the negated angle turns the
        // three-quarter arc clockwise. The 1 pixel margin is half the pen.
        p.drawArc(QRectF(x + 1, cy - side / 2 + 1, side - 2, side - 2), -spinnerAngle_ * 16, 270 * 16);
    } else if (icon_) {
        icons::paint(p, QRectF(x, cy - m.iconSize / 2.0, m.iconSize, m.iconSize), *icon_, m.iconSize, content);
    }
    x += lead;
    p.setFont(font);
    p.setPen(content);
    const qreal textWidth = fm.horizontalAdvance(caption);
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, caption);
    x += textWidth;
    // trail is above zero only when a trailing icon is set and the button is not loading, so the
    // dereference has a value.
    if (trail > 0)
        icons::paint(p, QRectF(x + kIconGap, cy - m.iconSize / 2.0, m.iconSize, m.iconSize), *trailingIcon_, m.iconSize,
                     content);
}
