/*
 * Shows one message bar at a time as a direct child of the window. showSnackBar() removes the bars
 * it finds there, adds a new one to the layer's top entries and starts its timer. The bar places
 * itself when built and again on each resize the layer reports.
 */
#include "ui/snack_bar.h"

#include "ui/overlay_layer.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int kWidth = 420;
constexpr int kBottom = 24;
}  // namespace

void showSnackBar(QWidget* context, const UiText& text, std::chrono::milliseconds duration)
{
    OverlayLayer* layer = OverlayLayer::of(context);
    if (!layer)
        return;
    for (SnackBar* old : layer->window()->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    auto* bar = new SnackBar(text, layer->window());
    layer->addTopEntry(bar);
    bar->show();
    QPointer<SnackBar> guard(bar);
    // The bar is the timer's context object: once it is deleted its timer no longer fires, so a
    // replaced bar cannot cut short the next one.
    QTimer::singleShot(duration, bar, [guard] {
        if (guard) {
            guard->hide();
            guard->deleteLater();
        }
    });
}

SnackBar::SnackBar(const UiText& text, QWidget* window) : QWidget(window), text_(text)
{
    setFixedWidth(kWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    auto* label = new Tr(text, AppText::body().withColor(AppColors::white));
    label->setWordWrap(true);
    row->addWidget(label);
    adjustSize();
    place();
    if (OverlayLayer* layer = OverlayLayer::of(window))
        connect(layer, &OverlayLayer::windowResized, this, [this] { place(); });
}

void SnackBar::place()
{
    const QRect area = parentWidget()->rect();
    adjustSize();
    // QRect::bottom() is top + height - 1, hence the + 1: in a window 800 px high a 50 px bar gets
    // y = 799 + 1 - 24 - 50 = 726.
    move(area.left() + (area.width() - width()) / 2, area.bottom() + 1 - kBottom - height());
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::ink);
    painter.drawRoundedRect(QRectF(rect()), AppRadius::br, AppRadius::br);
}
