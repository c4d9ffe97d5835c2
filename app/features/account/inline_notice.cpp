/*
 * Shows a message beside an icon in a rounded, tinted box. The tone given at construction picks
 * the icon and the text colour, and paintEvent looks up the same tone's colours for the fill and
 * border, so the two stay matched. setMessage replaces only the text and leaves the look alone.
 */
#include "features/account/inline_notice.h"

#include "ui/icons/app_icon.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

InlineNotice::InlineNotice(const QString& message, BadgeTone tone, QWidget* parent)
    : QWidget(parent), tone_(tone), icon_(new QLabel(this)), text_(new QLabel(this))
{
    const BadgeToneColors colors = badgeToneColors(tone);
    icons::ensureLoaded();
    // Only the danger tone gets the error icon; every other tone falls back to the info icon.
    const AppIcon icon = tone == BadgeTone::danger ? AppIcon("error_outline") : AppIcon("info_outline");
    icon_->setFont(icons::font(icon.style(), 16));
    icon_->setText(icon.text());
    icon_->setFixedSize(16, 20);
    icon_->setAlignment(Qt::AlignCenter);

    TextStyle style = AppText::body().withColor(colors.foreground);
    style.lineHeight = 1.4;
    text_->setFont(style.font());
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setText(message);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A font carries no colour, so the foreground goes into the palette role that QLabel draws its
    // text with, for the icon glyph as well.
    for (QLabel* label : {icon_, text_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colors.foreground);
        label->setPalette(palette);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(text_, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void InlineNotice::setMessage(const QString& message)
{
    text_->setText(message);
}

QString InlineNotice::message() const
{
    return text_->text();
}

void InlineNotice::paintEvent(QPaintEvent*)
{
    const BadgeToneColors colors = badgeToneColors(tone_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = colors.foreground;
    border.setAlphaF(0.25);
    painter.setPen(QPen(border, 1));
    painter.setBrush(colors.fill);
    // A 1 px pen is centred on its path. Inset by half a pixel, a box 200 px wide is stroked from
    // 0.5 to 199.5, which keeps the whole line inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::br, AppRadius::br);
}
