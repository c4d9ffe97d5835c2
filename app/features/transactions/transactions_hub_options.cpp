/*
 * Builds the hub's "Add ..." cards out of a tinted icon tile, two lines of text and a plus. The
 * card paints its own box from the hover and focus state that Interactive keeps, and the action
 * given to addOptionCard becomes its tap handler.
 */
#include "features/transactions/transactions_hub.h"

#include "i18n/i18n.h"
#include "ui/accessibility.h"
#include "ui/bordered_box.h"
#include "ui/fields/glyph.h"
#include "ui/interactive.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace transactions {
namespace {

constexpr int kTile = 40;
constexpr int kTileIcon = 22;

// The icon on a tenth of its accent, in a rounded square.
class IconTile final : public QWidget {
public:
    IconTile(AppIcon icon, const QColor& accent) : tint_(accent)
    {
        // Only the background is thinned to a tenth; the glyph below takes the accent at full
        // strength.
        tint_.setAlphaF(0.1);
        setFixedSize(kTile, kTile);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new Glyph(icon, kTileIcon, accent), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBorderedBox(painter, rect(), tint_, AppColors::transparent, AppRadius::br);
    }

private:
    QColor tint_;
};

class AddOption final : public Interactive {
public:
    AddOption(AppIcon icon, const QString& title, const QString& caption, const QColor& accent)
    {
        // The title is translated each time the name is asked for, so the spoken name follows a
        // change of language.
        accessibility::setNameSource(this, [title] { return trText(title); });
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12);
        row->setSpacing(AppSpacing::s12);
        row->addWidget(new IconTile(icon, accent));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(AppSpacing::s2);
        texts->addWidget(new Tr(UiText(title), AppText::bodyStrong()));
        texts->addWidget(new Tr(UiText(caption), AppText::caption()));
        row->addLayout(texts, 1);
        row->addWidget(new Glyph(AppIcon("add"), 20, AppColors::muted));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Keyboard focus shows as a thicker dark border.
        const bool focus = focused();
        // Leaves one pixel on each side for the outer border drawn below: a card of 200 by 64 gets
        // an inner box of 198 by 62.
        const QRect box = focus ? rect().adjusted(1, 1, -1, -1) : rect();
        paintBorderedBox(painter, box, hovered() ? AppColors::hover : AppColors::surface,
                         focus ? AppColors::ink : AppColors::border, AppRadius::brLg);
        // Drawn without a fill, so it adds its line around the inner box and does not cover it.
        if (focus)
            paintBorderedBox(painter, rect(), Qt::NoBrush, AppColors::ink, AppRadius::brLg);
    }
};

}  // namespace

QWidget* addOptionCard(AppIcon icon, const QString& title, const QString& caption, const QColor& accent,
                       std::function<void()> action)
{
    // Has no parent yet: the caller must put it in a layout or otherwise own it.
    auto* option = new AddOption(icon, title, caption, accent);
    option->setOnTap(std::move(action));
    return option;
}

}  // namespace transactions
