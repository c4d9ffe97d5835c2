/*
 * Shows the result of a defaulter check as a tinted box with an icon, a title and some lines below
 * it. showHits picks one of three states and sets the tone, icon, title and lines together; the
 * stored tone then gives paintEvent its fill, while title() and lines() read back what the labels
 * hold. The constructor leaves the texts empty, so showHits has to run before the banner says
 * anything.
 */
#include "features/parties/defaulter_banner.h"

#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/inline_banner.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace parties {
namespace {

constexpr int kIconSize = 18;

}  // namespace

DefaulterBanner::DefaulterBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("partyDefaulterBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s12, AppSpacing::s10, AppSpacing::s12, AppSpacing::s10);
    row->setSpacing(AppSpacing::s10);
    glyph_ = new Glyph(AppIcon("shield"), kIconSize, AppColors::brand);
    row->addWidget(glyph_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::s4);
    title_ = new QLabel;
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    texts->addWidget(title_);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(AppSpacing::s2);
    texts->addLayout(lines_);
    row->addLayout(texts, 1);
}

// Hits come first: they are shown even when tenDigits is false. The flag only decides, when there
// are none, between "none found" and the hint to type the number. Texts are translated during the
// call and stay as they are until the next one.
void DefaulterBanner::showHits(const QList<DefaulterPtr>& hits, bool tenDigits)
{
    QString title;
    QStringList lines;
    // Each of the three branches assigns the icon, so it has a value when it is dereferenced
    // below.
    std::optional<AppIcon> icon;
    if (!hits.isEmpty()) {
        tone_ = BadgeTone::danger;
        icon = AppIcon("warning");
        title = UiText::counted(hits.size(), QStringLiteral("%1 defaulter report found"),
                                QStringLiteral("%1 defaulter reports found"))
                    .shown();
        // One line per report, so the number in the title matches the number of lines.
        for (const DefaulterPtr& report : hits) {
            lines.append(trText(QStringLiteral("Reported by you: %1 overdue %2 days"))
                             .arg(formatMoney(report->dueAmount), QString::number(report->daysOverdue)));
        }
    } else if (tenDigits) {
        tone_ = BadgeTone::success;
        icon = AppIcon("verified");
        title = trText(QStringLiteral("No defaulter reports found"));
        lines.append(trText(QStringLiteral("No matching reports in your synced defaulter records. Use the Defaulter "
                                           "search to check other shopkeeper reports.")));
    } else {
        tone_ = BadgeTone::brand;
        icon = AppIcon("shield");
        title = trText(QStringLiteral("Defaulter database check"));
        lines.append(
            trText(QStringLiteral("Enter the 10-digit mobile number to check your defaulter records automatically.")));
    }
    const BadgeToneColors colors = InlineBanner::colorsFor(tone_);
    glyph_->setIcon(*icon);
    glyph_->setColor(colors.foreground);
    title_->setText(title);
    applyTextStyle(title_, AppText::bodyStrong().withColor(colors.foreground));
    // takeAt hands over the layout item, and deleting that item does not delete its label, so both
    // are deleted here, the label first while the item can still name it. Index 0 is right every
    // time, since the remaining items move up.
    while (QLayoutItem* item = lines_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& text : lines) {
        auto* line = new QLabel(text);
        // Plain text keeps characters such as "<" from being read as markup.
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        applyTextStyle(line, AppText::caption().withColor(colors.foreground));
        lines_->addWidget(line);
    }
    // The background is painted from tone_, so the banner itself needs a repaint when the tone
    // changes.
    update();
}

QString DefaulterBanner::title() const
{
    return title_->text();
}

QStringList DefaulterBanner::lines() const
{
    QStringList texts;
    for (int i = 0; i < lines_->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(lines_->itemAt(i)->widget()))
            texts.append(label->text());
    }
    return texts;
}

void DefaulterBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Uses the same colour lookup as the texts in showHits, so fill and foreground belong to one
    // tone.
    painter.setBrush(InlineBanner::colorsFor(tone_).fill);
    painter.drawRoundedRect(QRectF(rect()), AppRadius::br, AppRadius::br);
}

}  // namespace parties
