/*
 * Builds and paints a pressable row with an icon box on the left and a title over a subtitle on
 * the right. The constructor lays out the parts without text; the owner fills both labels through
 * setTexts and can do so again whenever the words change. Taps come from the Interactive base, and
 * the row's own painting draws its look from that same object.
 */
#include "features/billing/pickers.h"

#include "ui/bordered_box.h"
#include "ui/state_look.h"
#include "ui/dropdown.h"
#include "ui/fields/glyph.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace billing {
namespace {

constexpr int kIconBox = 32;
constexpr int kIconSize = 18;

// The rounded box that holds the row's icon.
class IconBox final : public QWidget {
public:
    IconBox(AppIcon icon, QWidget* parent) : QWidget(parent)
    {
        // An 18 pixel glyph in a 32 pixel box leaves 7 pixels on each side.
        setFixedSize(kIconBox, kIconBox);
        auto* glyph = new Glyph(icon, kIconSize, AppColors::brand, this);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(glyph, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBorderedBox(painter, rect(), AppColors::brandSoft, AppColors::brandSoft, AppRadius::br);
    }
};

}  // namespace

PickRow::PickRow(AppIcon icon, QWidget* parent) : Interactive(parent)
{
    title_ = new ElidedText(this);
    title_->setObjectName(QStringLiteral("pickRowTitle"));
    subtitle_ = new ElidedText(this);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::s2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s10, AppSpacing::s8, AppSpacing::s10, AppSpacing::s8);
    row->setSpacing(AppSpacing::s12);
    row->addWidget(new IconBox(icon, this));
    // Stretch 1 gives the texts all the width that the fixed-size icon box leaves.
    row->addLayout(texts, 1);
}

void PickRow::setTexts(const QString& title, const QString& subtitle)
{
    title_->setStyleAndText(AppText::bodyStrong(), title);
    subtitle_->setStyleAndText(AppText::caption(), subtitle);
}

QString PickRow::title() const
{
    // Read back from the label, so there is no second copy to keep in step.
    return title_->text();
}

void PickRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStateLook(painter, *this, rect(), StateLook{.radius = AppRadius::br});
}

}  // namespace billing
