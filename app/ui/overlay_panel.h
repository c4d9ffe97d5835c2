#pragma once

#include "ui/overlay_route.h"
#include "ui/tokens/app_elevation.h"

#include <QRect>

class QGraphicsOpacityEffect;
class OverlayLayer;

// A route that shows one panel, either centred (dialogs, pickers) or anchored under a widget
// (menus), fading in and out. The panel is as tall as its content up to `maxHeight` and stays
// `margin` pixels inside the window.
class PanelRoute : public OverlayRoute {
    Q_OBJECT
public:
    struct Frame {
        int width = 420;
        int maxHeight = 720;
        int margin = 32;
        int elevation = AppElevation::dialog;  // shadow depth in pixels; 0: none
        qreal radius = 12;
    };

    PanelRoute(OverlayLayer* layer, Look look, Frame frame, QWidget* panel);

    QWidget* panel() const { return panel_; }
    // Places the panel's top-left corner just under `anchor` (window coordinates), as wide as it.
    void anchorUnder(const QRect& anchor, int gap);
    void setFocusTarget(QWidget* target) { focusTarget_ = target; }

protected:
    void layoutContent(qreal progress) override;
    QRect contentRect() const override;
    QWidget* initialFocus() override { return focusTarget_; }
    void paintUnderContent(QPainter& painter) override;

private:
    QRect placement() const;

    Frame frame_;
    QWidget* panel_;
    QWidget* focusTarget_ = nullptr;
    std::optional<QRect> anchor_;
    int anchorGap_ = 0;
    QGraphicsOpacityEffect* fade_ = nullptr;
};

// The look of centred dialogs: the dimming barrier and the 150 ms fade.
OverlayRoute::Look dialogLook(const QString& barrierLabel);
// The look of menus: nothing dimmed (a click anywhere outside closes them) and the 120 ms fade.
OverlayRoute::Look menuLook();
