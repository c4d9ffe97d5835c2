/*
 * Paints a track and a thumb from value_, which only the constructor and setValue() write. A tap
 * passes the opposite value to the callback and leaves value_ alone, so the picture changes only
 * if the owner answers with setValue(). The track colour is animated through onStateChanged(),
 * while the thumb moves to its new side at the next paint.
 */
#include "ui/app_switch.h"

#include "ui/accessibility.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"

#include <QPainter>

namespace {

constexpr int kWidth = 36;
constexpr int kHeight = 20;
constexpr qreal kThumbInset = 2;

}  // namespace

// On or off, as Qt's check boxes read.
AppSwitch::AppSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : Interactive(parent, accessibility::Role::checkBox), value_(value), track_(this, AppDurations::control)
{
    setFixedSize(sizeHint());
    accessibility::setChecked(this, value_);
    setOnChanged(std::move(onChanged));
    // Starts on the settled colour, so the first paint shows no transition.
    track_.snapTo(trackColor());
}

void AppSwitch::setValue(bool value)
{
    if (value == value_)
        return;
    value_ = value;
    accessibility::setChecked(this, value_);
    onStateChanged();
}

void AppSwitch::setOnChanged(std::function<void(bool)> onChanged)
{
    onChanged_ = std::move(onChanged);
    if (!onChanged_) {
        setOnTap({});
        return;
    }
    // Reads the value at the tap, so a tap after setValue reports the opposite of the new value.
    setOnTap([this] {
        // Runs a copy, so a callback that calls setOnChanged() does not destroy the function it is
        // running in.
        auto report = onChanged_;
        report(!value_);
    });
}

QSize AppSwitch::sizeHint() const
{
    return QSize(kWidth, kHeight);
}

QColor AppSwitch::trackColor() const
{
    if (value_)
        return hovered() ? AppColors::brandHover : AppColors::brand;
    return hovered() ? AppColors::muted : AppColors::borderStrong;
}

void AppSwitch::onStateChanged()
{
    track_.setTarget(trackColor());
    update();
}

void AppSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isInteractive())
        painter.setOpacity(0.5);
    const QRectF track(0, 0, kWidth, kHeight);
    painter.setPen(focused() ? QPen(AppColors::brandPressed, 2) : Qt::NoPen);
    painter.setBrush(track_.current());
    painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), kHeight / 2.0, kHeight / 2.0);

    const qreal thumb = kHeight - 2 * kThumbInset;
    // The thumb is 20 - 4 = 16 wide, so it starts at 36 - 2 - 16 = 18 when on and at 2 when off.
    const qreal x = value_ ? kWidth - kThumbInset - thumb : kThumbInset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::white);
    painter.drawEllipse(QRectF(x, kThumbInset, thumb, thumb));
}
