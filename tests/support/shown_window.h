#pragma once

#include "ui/overlay_layer.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// A shown, active top-level window to put kit widgets in, so focus and hover behave as on screen.
struct Host {
    QWidget window;
    QVBoxLayout* layout;

    explicit Host(QSize size = QSize(800, 600))
    {
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(10, 10, 10, 10);
        window.resize(size);
    }
    template <typename W>
    W* add(W* widget)
    {
        layout->addWidget(widget);
        return widget;
    }
    void show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }
};

// Sends the pointer over a widget (enter), as a real mouse move would.
inline void hover(QWidget* w)
{
    QEnterEvent enter(QPointF(w->width() / 2.0, w->height() / 2.0),
                      w->mapToGlobal(QPointF(w->width() / 2.0, w->height() / 2.0)),
                      w->mapToGlobal(QPointF(w->width() / 2.0, w->height() / 2.0)));
    QApplication::sendEvent(w, &enter);
}

inline void unhover(QWidget* w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

inline QColor pixelAt(QWidget* w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}

// A main window with its overlay layer, shown and active.
struct MainWindow {
    explicit MainWindow(QSize size = QSize(1200, 800))
    {
        widget.resize(size);
        widget.show();
        widget.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
        layer = OverlayLayer::install(&widget);
    }
    QWidget widget;
    OverlayLayer* layer;
};
