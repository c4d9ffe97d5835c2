/*
 * Paints a translated label as a link and runs the stored action through Interactive's tap
 * handling. The original label is kept, so each language change can translate it again and resize
 * the link.
 */
#include "features/account/text_link.h"

#include "i18n/i18n.h"
#include "ui/accessibility.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"

#include <QFontMetrics>
#include <QPainter>

TextLink::TextLink(const QString& label, std::function<void()> action, bool small, QWidget* parent)
    : Interactive(parent), label_(label), action_(std::move(action)), small_(small)
{
    setOnTap(action_);
    accessibility::setNameSource(this, [this] { return trText(label_); });
    retranslate(this, [this] {
        shown_ = trText(label_);
        updateGeometry();
        update();
    });
}

void TextLink::setEnabledAction(bool enabled)
{
    // action_ itself is untouched, so enabling the link later restores the same action.
    setOnTap(enabled ? action_ : std::function<void()>());
}

QFont TextLink::font() const
{
    return (small_ ? AppText::caption() : AppText::body()).withWeight(600).font();
}

QSize TextLink::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The two extra pixels match the one pixel that paintEvent leaves free on either side.
    return {metrics.horizontalAdvance(shown_) + 2, metrics.height() + 2};
}

void TextLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont f = font();
    f.setUnderline(hovered() || focused());
    painter.setFont(f);
    QColor color = AppColors::brand;
    if (!isInteractive())
        color.setAlphaF(0.5);
    painter.setPen(color);
    painter.drawText(rect().adjusted(1, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, shown_);
}
