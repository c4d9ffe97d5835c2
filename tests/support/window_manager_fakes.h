/*
 * Test doubles that answer from plain public fields. A test sets the fields, runs the code under
 * test, then reads back `calls`, `options` and `drags`. Neither coroutine awaits anything, so code
 * that awaits them is not held up. Dragging and maximising leave no entry in `calls`: the first
 * has a counter, the second a flag and signals.
 */
#pragma once

#include "platform/screen_info.h"
#include "platform/window_manager.h"

#include <QStringList>

// A window manager that records what it was asked and keeps a maximised flag.
class FakeWindowManager final : public platform::WindowManager {
public:
    QCoro::Task<> ensureInitialized() override
    {
        calls << QStringLiteral("init");
        co_return;
    }
    QCoro::Task<> waitUntilReadyToShow(platform::WindowOptions o) override
    {
        calls << QStringLiteral("ready");
        options = o;
        co_return;
    }
    void show() override { calls << QStringLiteral("show"); }
    void focus() override { calls << QStringLiteral("focus"); }
    void startDragging() override { ++drags; }
    void maximize() override { setMaximizedState(true); }
    void unmaximize() override { setMaximizedState(false); }
    bool isMaximized() const override { return max; }
    void minimize() override { calls << QStringLiteral("minimize"); }
    void close() override { calls << QStringLiteral("close"); }
    QRect bounds() const override { return frame; }

    // As the window system reports a change made elsewhere (a keyboard shortcut, a snap).
    void setMaximizedState(bool on)
    {
        // Asking for the state the window already has emits nothing, as with maximize() called
        // twice.
        if (on == max)
            return;
        // Changed before the signal, so a slot that calls isMaximized() gets the new answer.
        max = on;
        if (on)
            emit maximized();
        else
            emit unmaximized();
    }

    QStringList calls;
    platform::WindowOptions options;
    int drags = 0;
    bool max = false;
    QRect frame{10, 10, 1280, 720};
};

class FakeScreenInfo final : public platform::ScreenInfo {
public:
    QList<platform::Display> displays() const override { return all; }
    // value(0) gives a default-made Display while the list is empty, where first() would assert.
    platform::Display primaryDisplay() const override { return all.value(0); }
    QList<platform::Display> all;
};
