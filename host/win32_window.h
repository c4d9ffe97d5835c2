#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class QEvent;

namespace host {

// The program's one top-level window over Qt's window layer: created hidden at a logical origin
// and size (Qt scales to the monitor), routes its events to handleMessage and keeps an embedded
// content view filling it.
class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();

    // True when the window exists and onCreated agreed; the window is not visible yet.
    bool createWindow(const QString& title, QPoint origin, QSize size);
    // Shows the window in its normal state; whether it was visible before.
    bool showWindow();
    void destroyWindow();
    void embedContentView(QWidget* content);
    void setQuitWhenClosed(bool quit) { quitWhenClosed_ = quit; }
    QRect clientArea() const;
    QWidget* window() const { return window_; }
    QWidget* contentView() const { return content_; }

    // Returns true when the event was handled. On activation the content view gets the keyboard
    // focus unless a widget in the window (the content or an overlay above it) already has it.
    virtual bool handleMessage(QEvent* event);

protected:
    virtual bool onCreated() { return true; }
    virtual void onDestroying() {}

private:
    class Frame;
    QPointer<QWidget> window_;
    QPointer<QWidget> content_;
    bool quitWhenClosed_ = false;
};

}  // namespace host
