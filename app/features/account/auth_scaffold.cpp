/*
 * Builds the frame round a sign-in form: a painted brand panel beside a scrolling column. The
 * constructor takes the body and footer as ready widgets and places them under the title, while
 * the panel is made from the same Content. Afterwards a resize changes only whether the panel is
 * visible, and the row layout shares out the width again.
 */
#include "features/account/auth_scaffold.h"

#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/icons/app_icon.h"
#include "ui/logo_mark.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Paints its colour itself instead of setting a palette, which its children would inherit.
class BrandPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::brand);
    }
};

// The logo mark on its white tile.
class LogoTile : public QWidget {
public:
    explicit LogoTile(QWidget* parent) : QWidget(parent), mark_(logoMarkPixmap()) { setFixedSize(38, 38); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::white);
        painter.drawRoundedRect(QRectF(rect()), AppRadius::br, AppRadius::br);
        // The mark is centred, as 5 + 28 + 5 = 38. A null pixmap leaves the plain white tile.
        if (!mark_.isNull())
            painter.drawPixmap(QRect(5, 5, 28, 28), mark_);
    }

private:
    QPixmap mark_;
};

}  // namespace

QStringList AuthScaffold::standardSellingPoints()
{
    return {QStringLiteral("Track customer and supplier credit in one ledger"),
            QStringLiteral("Chase defaulters with reminders that work"),
            QStringLiteral("Create GST bills and estimates in seconds")};
}

AuthScaffold::AuthScaffold(Content content, QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColors::white);
    setPalette(palette);

    brand_ = buildBrandPanel(content);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("formColumn"));
    column->setMaximumWidth(content.formWidth);
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    title_ = new Tr(UiText(content.title), AppText::display(), column);
    title_->setWordWrap(true);
    subtitle_ = new Tr(UiText(content.subtitle), AppText::bodyLarge().withColor(AppColors::muted), column);
    subtitle_->setWordWrap(true);
    form->addWidget(title_);
    form->addSpacing(AppSpacing::s6);
    form->addWidget(subtitle_);
    form->addSpacing(AppSpacing::s24);
    // addWidget() gives the column ownership, so a body or footer may be created without a parent.
    // Either may be null, and the gap above the footer is added only together with it.
    if (content.body)
        form->addWidget(content.body);
    if (content.footer) {
        form->addSpacing(AppSpacing::s20);
        form->addWidget(content.footer);
    }

    auto* page = new QWidget;
    auto* centre = new QVBoxLayout(page);
    centre->setContentsMargins(AppSpacing::s32, AppSpacing::s32, AppSpacing::s32, AppSpacing::s32);
    // Side stretches, not an alignment: an aligned item is laid out at its size hint, so the
    // column would stay narrow and its wrapped texts would get the height of the full width.
    auto* across = new QHBoxLayout;
    across->setSpacing(0);
    across->addStretch(0);
    across->addWidget(column, 1);
    across->addStretch(0);
    centre->addStretch(1);
    centre->addLayout(across);
    centre->addStretch(1);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The smaller value is taken so that the minimum never exceeds the maximum set above: a form
    // width of 400 gives 280, one of 240 gives 240.
    column->setMinimumWidth(std::min(content.formWidth, 280));

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The page follows the width of the viewport, which lets the texts wrap and the side stretches
    // centre the column. Otherwise the page would keep the size of its own hint.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(page);
    // A click on a control that takes no focus (a kit button) must not hand the focus to the
    // page: the field the user was in keeps it.
    scroll_->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // At 900 px the shares of 5 and 4 come to 500 and 400 px, as long as neither side needs more.
    row->addWidget(brand_, 5);
    row->addWidget(scroll_, 4);
    // Settles the panel's visibility for the current width, before the first resize event arrives.
    applyWidth(width());
}

QWidget* AuthScaffold::buildBrandPanel(const Content& content)
{
    auto* panel = new BrandPanel(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(AppSpacing::s48, AppSpacing::s40, AppSpacing::s48, AppSpacing::s40);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(AppSpacing::s10);
    top->addWidget(new LogoTile(panel));
    auto* name = new QLabel(QStringLiteral("Mintora"), panel);
    applyTextStyle(name, AppText::sectionTitle().withWeight(700).withColor(AppColors::white));
    top->addWidget(name);
    top->addStretch(1);
    column->addLayout(top);
    // This stretch and the one after the list share the spare height, so the headline and its
    // points sit in the middle of what the logo row leaves.
    column->addStretch(1);

    auto* headline = new Tr(UiText(content.headline), AppText::hero().withColor(AppColors::white), panel);
    headline->setWordWrap(true);
    headline->setMaximumWidth(460);
    column->addWidget(headline);
    column->addSpacing(AppSpacing::s24);

    QColor soft = AppColors::white;
    soft.setAlphaF(0.85);
    const AppIcon tick("check_circle", IconStyle::outlined);
    for (const QString& point : content.sellingPoints) {
        auto* line = new QHBoxLayout;
        line->setSpacing(AppSpacing::s10);
        // Aligned to the top so that the tick stays beside the first line when a point wraps.
        line->addWidget(new Glyph(tick, 18, AppColors::successOnBrand, panel), 0, Qt::AlignTop);
        auto* text = new Tr(UiText(point), AppText::bodyLarge().withColor(soft), panel);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        column->addLayout(line);
        column->addSpacing(AppSpacing::s12);
    }
    column->addStretch(1);
    return panel;
}

void AuthScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

// The limit itself counts as wide: 899 hides the panel, 900 shows it. A hidden widget takes no
// room in the row, so the form then gets the full width. The test uses the width of the whole
// frame, not that of the form, which changes with the panel.
void AuthScaffold::applyWidth(int width)
{
    brand_->setVisible(width >= twoColumnWidth);
}
