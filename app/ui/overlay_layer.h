#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class OverlayRoute;
class QWidget;

// The overlay layer of one main window. Every overlay is a child widget of the window, kept in
// one stack: the page at the bottom, then sheets and dialogs in the order they opened, then the
// top tier (toasts, the snack bar), then the window chrome, which no overlay may cover.
class OverlayLayer final : public QObject {
    Q_OBJECT
public:
    // The window's layer, created on first use. The shell installs it on the main window.
    static OverlayLayer* install(QWidget* window);
    // The layer of the window that holds `context`; null when that window has none.
    static OverlayLayer* of(const QWidget* context);

    QWidget* window() const { return window_; }

    // Sheets and dialogs that are open and not yet closing, bottom first.
    QList<OverlayRoute*> openRoutes() const;
    bool hasOpenRoute() const { return !openRoutes().isEmpty(); }

    // Adds a route on top of the other routes (below the top tier and the chrome).
    void addRoute(OverlayRoute* route);
    // Takes a route out of the stack: what a route does as its destruction begins, so that the
    // focus changes its children cause on the way out never find it here half destroyed.
    void removeRoute(OverlayRoute* route);
    // Adds a widget to the top tier; it stays above every route.
    void addTopEntry(QWidget* entry);
    // Window chrome (caption buttons, drag area) stays above everything.
    void addChrome(QWidget* chrome);
    bool contains(const QWidget* entry) const;

    // The room the window's caption buttons take at the window's top right (none without the
    // custom chrome): what reaches that corner keeps it free.
    void setCaptionInset(int inset) { captionInset_ = inset; }
    int captionInset() const { return captionInset_; }

    // Where the focus goes when a closing overlay's opener is gone and no overlay is left: the
    // page's content, which the shell names.
    void setHome(QWidget* home) { home_ = home; }
    QWidget* home() const { return home_; }

signals:
    // The window's area changed; entries lay themselves out again.
    void windowResized(const QRect& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayLayer(QWidget* window);
    void restack();
    void scheduleRestack();
    // Keeps the focus inside the topmost open overlay: nothing behind a modal one takes it.
    void scheduleFocusCheck();
    void checkFocus();

    QWidget* window_;
    QList<QPointer<OverlayRoute>> routes_;
    QList<QPointer<QWidget>> topEntries_;
    QList<QPointer<QWidget>> chrome_;
    bool restackPending_ = false;
    bool focusCheckPending_ = false;
    QPointer<QWidget> home_;
    int captionInset_ = 0;
};
