#pragma once

#include "ui/overlay_outcome.h"

#include <QColor>
#include <QEasingCurve>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <any>
#include <chrono>
#include <memory>
#include <optional>
#include <typeinfo>

class OverlayLayer;
class QVariantAnimation;

// One modal overlay (a sheet or a dialog) over the whole window: a dimming barrier and the
// content that a subclass lays out for the animation's progress (0 hidden, 1 in place).
// A click on the barrier and Esc close it without a value; the first close wins. The awaiting
// task learns the value at once; the route leaves the screen after its exit animation, then
// releases what it owns and deletes itself.
class OverlayRoute : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor barrier;
        QString barrierLabel;  // what assistive technology calls the barrier
        std::chrono::milliseconds duration;
        QEasingCurve curve;
    };

    OverlayRoute(OverlayLayer* layer, Look look);
    ~OverlayRoute() override;

    std::shared_ptr<OverlayOutcome> outcome() const { return outcome_; }

    // Puts the route on top of the layer, plays the entry and moves the focus inside.
    void open();
    // Closes with `value` (empty: no value). Ignored once the route is closing.
    void close(std::any value = {});
    bool isClosing() const { return closing_; }
    qreal progress() const { return progress_; }

    // Objects released (deleted, in list order) once the closed route has left the screen.
    void setOwned(const QList<QObject*>& owned);

signals:
    // The exit animation has ended; the route is about to go.
    void exited();

protected:
    // Places the content for `progress` within the route's rectangle.
    virtual void layoutContent(qreal progress) = 0;
    // The content's rectangle (clicks outside it fall on the barrier).
    virtual QRect contentRect() const = 0;
    // Where the focus goes when the route opens; the focus rule's choice when null.
    virtual QWidget* initialFocus() { return nullptr; }
    // Paints what lies between the barrier and the content (shadows).
    virtual void paintUnderContent(QPainter& painter) {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void finishExit();
    // Scrolls the scroll areas around `target` until all of it is in view.
    void showWhole(QWidget* target);
    void releaseOwned();
    // Back to the opener; when it is gone, to the route underneath or the page's content.
    void returnFocus();
    // Back to painting over the live window: the entrance is over, or it was cut short.
    void dropUnder();

    QPointer<OverlayLayer> layer_;
    Look look_;
    std::shared_ptr<OverlayOutcome> outcome_ = std::make_shared<OverlayOutcome>();
    QVariantAnimation* animation_;
    qreal progress_ = 0;
    bool closing_ = false;
    bool exited_ = false;
    bool barrierPressed_ = false;
    QList<QPointer<QObject>> owned_;
    bool ownedReleased_ = false;
    QPointer<QWidget> previousFocus_;
    // The window as shown when the route opened, painted under the barrier while it comes in: a
    // frame of the entrance then repaints the route alone, not everything beneath it.
    QImage under_;
};

// Closes the sheet or dialog that holds `from` with `value` (empty: no value); what a body or
// a footer button calls to finish. False when `from` is not inside an open overlay.
bool closeOverlay(QWidget* from, std::any value = {});

// Focuses the overlay that holds `from` by the focus rule again, once the current change is
// done: what a sheet calls when it swaps its content (a saved or result panel).
void refocusOverlay(QWidget* from);

// Whether `widget` lies in a sheet or dialog that is closing.
bool inClosingOverlay(const QWidget* widget);

// Whether `widget` lies in a sheet or dialog that is open and not closing: a result that arrives
// after its overlay was closed tells nobody.
bool inOpenOverlay(const QWidget* widget);

// The typed result of an overlay: the value when it was closed with a T, none otherwise.
void warnOverlayValueType(const char* expected, const char* actual);

template <typename T>
std::optional<T> overlayValue(const std::any& value)
{
    if (const T* v = std::any_cast<T>(&value))
        return *v;
    if (value.has_value())
        warnOverlayValueType(typeid(T).name(), value.type().name());
    return std::nullopt;
}
