/*
 * Opens a panel that slides in from the window's right edge with a shadow along its left side.
 * openSideSheet() makes the route, hands it the owned objects, builds the sheet as its child and
 * only then opens it. layoutContent() places the panel for a given progress, and the shadow is
 * painted from where the panel then lies. The sheet itself stacks a header, a scrolling body and
 * an optional footer.
 */
#include "ui/side_sheet.h"

#include "ui/app_icon_button.h"
#include "ui/count_badge.h"
#include "ui/overlay_chrome.h"
#include "ui/overlay_layer.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"
#include "ui/tokens/app_elevation.h"

#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

class SideSheetRoute final : public OverlayRoute {
public:
    SideSheetRoute(OverlayLayer* layer, int width)
        : OverlayRoute(layer,
                       {AppScrim::barrier, QStringLiteral("Close panel"), AppDurations::sheet, QEasingCurve::OutCubic}),
          width_(width)
    {}
    void setSheet(SideSheet* sheet) { sheet_ = sheet; }

protected:
    // Slides the sheet by its left edge alone. In a 1200 px window a 400 px sheet lies at x = 1200
    // at progress 0, 1000 at 0.5 and 800 at 1. In an 800 px window a 940 px sheet ends at x =
    // -140, with its left part outside the window.
    void layoutContent(qreal progress) override
    {
        // There is no sheet until its constructor, which runs the builders, has returned.
        if (!sheet_)
            return;
        // Never narrowed to the window: a 940 px sheet stays 940 px.
        const int x = width() - qRound(width_ * progress);
        sheet_->setGeometry(x, 0, width_, height());
        // The shadow is painted by the route and not by the sheet, so the route repaints whenever
        // the sheet moves.
        update();
    }
    QRect contentRect() const override { return sheet_ ? sheet_->geometry() : QRect(); }
    void paintUnderContent(QPainter& painter) override
    {
        if (!sheet_)
            return;
        const QRect box = sheet_->geometry();
        const int band = AppElevation::sheetShade;
        QLinearGradient shade(box.left() - band, 0, box.left(), 0);
        QColor edge = AppElevation::shadow;
        // The same colour at zero alpha, so the gradient changes in strength and not in hue.
        edge.setAlphaF(0.0);
        QColor near = AppElevation::shadow;
        near.setAlphaF(AppElevation::sheetShadeOpacity * progress());
        shade.setColorAt(0, edge);
        shade.setColorAt(1, near);
        painter.fillRect(QRect(box.left() - band, 0, band, height()), shade);
    }

private:
    SideSheet* sheet_ = nullptr;
    int width_;
};

}  // namespace

SideSheet::SideSheet(const UiText& title, int width, SideSheetOptions& options, const SheetBodyBuilder& body,
                     QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 0, 0, 0);  // the left border
    column->setSpacing(0);

    auto* close = new AppIconButton(AppIcon("close"), 32);
    close->setTooltip(u"Close (Esc)");
    close->setOnPressed([this] { closeOverlay(this); });
    closeButton_ = close;
    QWidget* header = overlay_chrome::header(title, options.subtitle, 2, close);
    // The sheet reaches the window's top right corner: its close button stays clear of the
    // window's own caption buttons there.
    if (const OverlayLayer* layer = OverlayLayer::of(parent); layer && layer->captionInset() > 0) {
        const QMargins m = header->layout()->contentsMargins();
        header->layout()->setContentsMargins(m.left(), m.top(), m.right() + layer->captionInset(), m.bottom());
    }
    column->addWidget(header);
    column->addWidget(overlay_chrome::divider());

    auto* padded = new QWidget;
    auto* bodyLayout = new QVBoxLayout(padded);
    bodyLayout->setContentsMargins(24, 24, 24, 24);
    // A missing builder, or one that returns null, leaves the body area empty and body() null.
    body_ = body ? body(this) : nullptr;
    if (body_)
        bodyLayout->addWidget(body_);
    // Takes the spare height, so a short body stays at the top.
    bodyLayout->addStretch(1);
    scroll_ = overlay_chrome::scrollArea(padded);
    // Stretch 1 gives the leftover height to the body, which scrolls between a fixed header and
    // footer.
    column->addWidget(scroll_, 1);

    if (options.actionsBuilder) {
        column->addWidget(overlay_chrome::divider());
        footer_ = overlay_chrome::footer(options.actionsBuilder(this));
        column->addWidget(footer_);
    }
}

void SideSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::surface);
    painter.fillRect(QRect(0, 0, 1, height()), AppColors::border);
}

std::shared_ptr<OverlayOutcome> openSideSheet(QWidget* context, SheetBodyBuilder body, const UiText& title,
                                              double width, SideSheetOptions options)
{
    OverlayLayer* layer = context ? OverlayLayer::install(context->window()) : nullptr;
    if (!layer) {
        // No route exists to take the owned objects, and the builders have not run, so they are
        // deleted here.
        qDeleteAll(options.owns);
        return nullptr;
    }
    const int exact = qRound(width);
    const QList<QObject*> owns = options.owns;
    auto* route = new SideSheetRoute(layer, exact);
    route->setOwned(owns);
    // Built inside the route, so the builders get a sheet that already belongs to its overlay.
    route->setSheet(new SideSheet(title, exact, options, body, route));
    route->open();
    return route->outcome();
}
