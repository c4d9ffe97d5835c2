/*
 * Builds a toned message box: the constructor sets the icon, text colour and layout once, and
 * paintEvent fills the rounded background behind them on each repaint. Both take their colours
 * from colorsFor with the same tone, so fill and foreground stay a matching pair. Only the message
 * can be replaced later, and it goes straight to the label; the banner keeps no copy of it.
 */
#include "ui/inline_banner.h"

#include "ui/accessibility.h"
#include "ui/fields/glyph.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kIcon = 16;

}  // namespace

// Brand is swapped for neutral before the lookup; every other tone passes through unchanged.
BadgeToneColors InlineBanner::colorsFor(BadgeTone tone)
{
    return badgeToneColors(tone == BadgeTone::brand ? BadgeTone::neutral : tone);
}

AppIcon InlineBanner::iconFor(BadgeTone tone)
{
    switch (tone) {
    case BadgeTone::danger: return AppIcon("error_outline");
    case BadgeTone::warning: return AppIcon("warning_amber");
    case BadgeTone::success: return AppIcon("check_circle_outline");
    case BadgeTone::info:
    case BadgeTone::neutral:
    case BadgeTone::brand: return AppIcon("info_outline");
    }
    // Reached only for a value that no case names, since the switch has no default.
    return AppIcon("info_outline");
}

InlineBanner::InlineBanner(const UiText& message, BadgeTone tone, std::optional<AppIcon> icon, QWidget* parent)
    : QWidget(parent), tone_(tone)
{
    // Spoken as it appears, by its text.
    accessibility::setRole(this, accessibility::Role::notification);
    const BadgeToneColors colors = colorsFor(tone);
    glyph_ = new Glyph(icon.value_or(iconFor(tone)), kIcon, colors.foreground, this);
    // As tall as the first line, so the icon sits beside it.
    glyph_->setFixedSize(kIcon, int(AppText::body().lineHeightPixels()));

    TextStyle style = AppText::body().withColor(colors.foreground);
    text_ = new Tr(message, style, this);
    text_->setObjectName(QStringLiteral("bannerMessage"));
    text_->setWordWrap(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s12, AppSpacing::s10, AppSpacing::s12, AppSpacing::s10);
    row->setSpacing(AppSpacing::s8);
    // The text takes all spare width through its stretch of 1. Both are aligned to the top, so a
    // wrapped message grows downwards while the icon stays by the first line.
    row->addWidget(glyph_, 0, Qt::AlignTop);
    row->addWidget(text_, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void InlineBanner::setMessage(const UiText& message)
{
    text_->setText(message);
}

AppIcon InlineBanner::icon() const
{
    return glyph_->icon();
}

// Qt paints child widgets after their parent, so this fill lands beneath the icon and the text.
void InlineBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorsFor(tone_).fill);
    painter.drawRoundedRect(QRectF(rect()), AppRadius::br, AppRadius::br);
}
