/*
 * Draws a pill-shaped chip and keeps its size, colours and accessible state in step with its
 * label, selection, icon and remove action. The setters store a value and then ask for new
 * geometry and a repaint; changes of state go through onStateChanged(), which gives the two
 * animated colours new targets. sizeHint() and paintEvent() build the same row of inset, icon,
 * caption and cross from the same constants, so a change to one must be made in the other.
 */
#include "ui/app_chip.h"

#include "i18n/i18n.h"
#include "ui/accessibility.h"
#include "ui/kit_tr.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int kHeight = 28;
constexpr int kInset = 10;
constexpr int kIcon = 14;
constexpr int kIconGap = 5;
constexpr int kCross = 14;
constexpr int kCrossGap = 4;

// The small cross of a removable chip: a control of its own, so its tap never reaches the chip.
class RemoveCross final : public Interactive {
public:
    explicit RemoveCross(QWidget* parent) : Interactive(parent)
    {
        // The chip positions the cross by kCross, so the fixed size here and the arithmetic in
        // resizeEvent() must agree.
        setFixedSize(kCross, kCross);
        accessibility::setNameSource(this, [] { return trText(QStringLiteral("Remove")); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor color = hovered() ? AppColors::inkSoft : AppColors::muted;
        icons::paint(p, QRectF(rect()), AppIcon("close"), kCross, color);
        if (focused()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(AppColors::brand, 1));
            p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
};

}  // namespace

// Selected or not, as Qt's checkable buttons read.
AppChip::AppChip(const UiText& label, QWidget* parent)
    : Interactive(parent, accessibility::Role::checkBox),
      label_(label),
      cross_(new RemoveCross(this)),
      fill_(this, AppDurations::control),
      border_(this, AppDurations::control)
{
    cross_->hide();
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The colours start settled: a chip never selected nor hovered would otherwise paint the
    // empty colour (black) until its first state change.
    fill_.snapTo(fillColor());
    border_.snapTo(borderColor());
    // The label may be a translatable text, so its shown form is cached in shown_ and taken again
    // on each language change; measuring and painting read only the cache.
    kit::onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

void AppChip::setLabel(const UiText& label)
{
    label_ = label;
    refresh();
}

void AppChip::setSelected(bool selected)
{
    selected_ = selected;
    accessibility::setChecked(this, selected);
    onStateChanged();
}

void AppChip::setIcon(std::optional<AppIcon> icon)
{
    icon_ = icon;
    updateGeometry();
    update();
}

void AppChip::setOnRemove(std::function<void()> onRemove)
{
    // The test has to come before the move on the next line, which leaves onRemove in an
    // unspecified state. An empty function hides the cross again.
    cross_->setVisible(static_cast<bool>(onRemove));
    cross_->setOnTap(std::move(onRemove));
    updateGeometry();
    update();
}

void AppChip::refresh()
{
    shown_ = label_.shown();
    setSemanticLabel(shown_);
    updateGeometry();
    update();
}

QFont AppChip::labelFont() const
{
    // Selection changes the weight and so the width of the caption, which is why onStateChanged()
    // also calls updateGeometry().
    return AppText::label().withWeight(selected_ ? 600 : 500).font();
}

QColor AppChip::fillColor() const
{
    // Order decides: selected wins over disabled, and disabled wins over hovered.
    if (selected_)
        return AppColors::brandSoft;
    if (!isEnabled())
        return AppColors::surfaceMuted;  // as a field turned off
    return hovered() ? AppColors::hover : AppColors::surface;
}

QColor AppChip::borderColor() const
{
    if (focused())
        return AppColors::brand;
    if (selected_) {
        QColor c = AppColors::brand;
        c.setAlphaF(0.35);
        return c;
    }
    return AppColors::border;
}

void AppChip::onStateChanged()
{
    fill_.setTarget(fillColor());
    border_.setTarget(borderColor());
    updateGeometry();
    update();
}

void AppChip::changeEvent(QEvent* event)
{
    // The fill depends on isEnabled(), so its target is picked again when that changes.
    if (event->type() == QEvent::EnabledChange)
        onStateChanged();
    Interactive::changeEvent(event);
}

QSize AppChip::sizeHint() const
{
    // A caption 50.3 wide with icon and cross gives 20 + 50.3 + 19 + 18 = 107.3, rounded up to 108
    // so that the caption is not elided at its preferred size.
    const QFontMetricsF fm(labelFont());
    qreal w = 2 * kInset + fm.horizontalAdvance(shown_);
    if (icon_)
        w += kIcon + kIconGap;
    if (cross_->isInteractive())
        w += kCrossGap + kCross;
    return QSize(int(std::ceil(w)), kHeight);
}

void AppChip::resizeEvent(QResizeEvent* event)
{
    Interactive::resizeEvent(event);
    cross_->move(width() - kInset - kCross, (height() - kCross) / 2);
}

void AppChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1 px border lies on whole pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = qMin(AppRadius::pill, box.height() / 2);
    p.setPen(QPen(border_.current(), 1));
    p.setBrush(fill_.current());
    p.drawRoundedRect(box, radius, radius);

    qreal x = kInset;
    if (icon_) {
        icons::paint(p, QRectF(x, (height() - kIcon) / 2.0, kIcon, kIcon), *icon_, kIcon,
                     selected_ ? AppColors::brand : AppColors::muted);
        x += kIcon + kIconGap;
    }
    // In the 108 px example the caption starts at 10 + 19 = 29 and ends at 108 - 10 - 14 - 4 = 80,
    // which leaves 51 for its 50.3.
    const qreal right = cross_->isInteractive() ? width() - kInset - kCross - kCrossGap : width() - kInset;
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(selected_ ? AppColors::brand : isEnabled() ? AppColors::inkSoft : AppColors::muted);
    p.drawText(QRectF(x, 0, right - x + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               fm.elidedText(shown_, Qt::ElideRight, qMax<qreal>(0, right - x)));
}
