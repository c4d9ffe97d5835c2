/*
 * Paints a tinted notice box around an icon, a title and a message. The constructor takes the icon
 * and title colours from the tone, and each paint looks the tone up again for the box itself. Only
 * the message has a setter, so icon, title and tone stay as constructed.
 */
#include "features/defaulters/report_banner.h"

#include "ui/bordered_box.h"
#include "ui/fields/glyph.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace defaulters {
namespace {

constexpr int kIconSize = 20;
constexpr qreal kBorderOpacity = 0.25;

}  // namespace

ReportBanner::ReportBanner(AppIcon icon, BadgeTone tone, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent), tone_(tone)
{
    const BadgeToneColors colors = badgeToneColors(tone);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12);
    row->setSpacing(AppSpacing::s12);
    // Aligned to the top so that the icon stays beside the title when the message wraps onto more
    // lines.
    row->addWidget(new Glyph(icon, kIconSize, colors.foreground), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::s4);
    title_ = new Tr(UiText(title), AppText::bodyStrong().withColor(colors.foreground));
    title_->setWordWrap(true);
    message_ = new Tr(UiText(message), AppText::caption().withColor(AppColors::inkSoft));
    message_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(message_);
    row->addLayout(texts, 1);
}

void ReportBanner::setMessage(const UiText& message)
{
    message_->setText(message);
}

void ReportBanner::paintEvent(QPaintEvent*)
{
    const BadgeToneColors colors = badgeToneColors(tone_);
    // A copy, so the lower opacity applies to the border alone: a quarter of the strong colour's
    // full strength.
    QColor border = colors.foreground;
    border.setAlphaF(kBorderOpacity);
    QPainter painter(this);
    paintBorderedBox(painter, rect(), colors.fill, border, AppRadius::brLg);
}

}  // namespace defaulters
