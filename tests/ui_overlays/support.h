#pragma once

#include "print_qstring.h"
#include "ui/overlay_layer.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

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
