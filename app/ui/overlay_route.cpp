#include "ui/overlay_route.h"

#include "core/stall_watch.h"
#include "i18n/i18n.h"
#include "ui/accessibility.h"
#include "ui/focus_rule.h"
#include "ui/overlay_layer.h"

#include <QApplication>
#include <QBackingStore>
#include <QHash>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>

Q_LOGGING_CATEGORY(lcOverlay, "mintora.ui.overlay")

namespace {

// What the window shows now, read from its backing store (no repaint); null before the window is
// on screen, or where the store is not an image of the whole window.
QImage shownImage(QWidget* window)
{
    QBackingStore* store = window->testAttribute(Qt::WA_Mapped) ? window->backingStore() : nullptr;
    const auto* shown = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
    if (!shown || shown->isNull() || shown->deviceIndependentSize().toSize() != window->size())
        return {};
    return shown->copy();
}

// An opener's name and what held it (the route underneath, else the window): a save that reloads
// may rebuild the opener while its sheet or dialog is open, and its namesake there then takes the
// focus back instead.
struct OpenerTrace {
    QString name;
    QPointer<QWidget> place;
};

QHash<const OverlayRoute*, OpenerTrace>& openerTraces()
{
    static QHash<const OverlayRoute*, OpenerTrace> traces;
    return traces;
}

}  // namespace

OverlayRoute::OverlayRoute(OverlayLayer* layer, Look look)
    : QWidget(layer->window()), layer_(layer), look_(std::move(look)), animation_(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::NoFocus);
    hide();
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(int(look_.duration.count()));
    animation_->setEasingCurve(look_.curve);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toReal();
        layoutContent(progress_);
        update();
    });
    connect(animation_, &QAbstractAnimation::finished, this, [this] {
        if (closing_)
            finishExit();
        else
            dropUnder();
    });
}

OverlayRoute::~OverlayRoute()
{
    openerTraces().remove(this);
    if (layer_)
        layer_->removeRoute(this);
    // Destroyed without a close (its window went away): the awaiting task still finishes.
    outcome_->complete({});
    releaseOwned();
}

void OverlayRoute::open()
{
    if (!layer_)
        return;
    const stall_watch::Scope watched("overlay open");
    // Where the user opened it from: a table's row they clicked, else the focused control. An
    // opener under another open overlay is not where this one came from.
    QWidget* opener = focus_rule::takeOpener();
    const QList<OverlayRoute*> open = layer_->openRoutes();
    const bool openerOnTop = opener && opener->isVisible() && (open.isEmpty() || open.last()->isAncestorOf(opener));
    previousFocus_ = openerOnTop ? opener : QApplication::focusWidget();
    if (previousFocus_) {
        OpenerTrace trace{previousFocus_->objectName(), previousFocus_->window()};
        for (OverlayRoute* route : open) {
            if (route->isAncestorOf(previousFocus_))
                trace.place = route;
        }
        openerTraces().insert(this, trace);
    }
    layer_->addRoute(this);
    // After the content, so the content stays the route's first child.
    accessibility::addBarrier(this, look_.barrierLabel);
    under_ = shownImage(window());
    setAttribute(Qt::WA_OpaquePaintEvent, !under_.isNull());
    show();
    accessibility::overlaysChanged(parentWidget());
    layoutContent(0);
    if (QWidget* target = initialFocus())
        focus_rule::give(target);
    else
        focus_rule::enter(this);
    // Asked for by the press running now (a confirmation): Enter answers it at once.
    if (focus_rule::inUserPress())
        focus_rule::releaseHold();
    animation_->setDirection(QAbstractAnimation::Forward);
    animation_->start();
}

void OverlayRoute::close(std::any value)
{
    if (closing_)
        return;
    closing_ = true;
    outcome_->complete(std::move(value));
    // The page takes the focus back and may change beneath the exit.
    dropUnder();
    // The page underneath takes input again while the route slides or fades away.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    accessibility::overlaysChanged(parentWidget());
    returnFocus();
    if (progress_ <= 0 && animation_->state() != QAbstractAnimation::Running) {
        finishExit();
        return;
    }
    // Backwards over the same curve: the exit mirrors the entry.
    animation_->setDirection(QAbstractAnimation::Backward);
    if (animation_->state() != QAbstractAnimation::Running)
        animation_->start();
}

void OverlayRoute::returnFocus()
{
    QWidget* focus = QApplication::focusWidget();
    const bool focusHere = !focus || focus == this || isAncestorOf(focus);
    if (!focusHere || !layer_)
        return;  // the focus has moved on already (a route opened from this one)
    const auto takesFocusBack = [this](const QWidget* w) {
        return w && w->isVisible() && w->isEnabled() && !isAncestorOf(w) && !inClosingOverlay(w);
    };
    QWidget* back = previousFocus_;
    const OpenerTrace trace = openerTraces().value(this);
    if (!takesFocusBack(back) && !trace.name.isEmpty() && trace.place) {
        // The opener was rebuilt while this was open (the save reloaded its page): its namesake.
        back = nullptr;
        for (QWidget* w : trace.place->findChildren<QWidget*>(trace.name)) {
            if (takesFocusBack(w) && (w->focusPolicy() & Qt::TabFocus)) {
                back = w;
                break;
            }
        }
    }
    if (takesFocusBack(back)) {
        focus_rule::give(back);
        return;
    }
    // The opener is gone: the route underneath, else the page's content.
    const QList<OverlayRoute*> open = layer_->openRoutes();
    if (!open.isEmpty())
        focus_rule::enter(open.last());
    else if (QWidget* home = layer_->home(); home && home->isVisible())
        focus_rule::give(home);
    else if (focus)
        focus->clearFocus();
}

void OverlayRoute::dropUnder()
{
    if (under_.isNull())
        return;
    under_ = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void OverlayRoute::setOwned(const QList<QObject*>& owned)
{
    owned_.clear();
    for (QObject* o : owned)
        owned_.append(o);
}

void OverlayRoute::finishExit()
{
    if (exited_)
        return;
    exited_ = true;
    hide();
    releaseOwned();
    emit exited();
    deleteLater();
}

void OverlayRoute::releaseOwned()
{
    if (ownedReleased_)
        return;
    ownedReleased_ = true;
    const auto owned = std::exchange(owned_, {});
    for (const auto& o : owned)
        delete o.data();
}

void OverlayRoute::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!under_.isNull())
        painter.drawImage(QRectF(rect()), under_, QRectF(under_.rect()));
    QColor barrier = look_.barrier;
    barrier.setAlphaF(barrier.alphaF() * qBound(0.0, progress_, 1.0));
    painter.fillRect(rect(), barrier);
    painter.setRenderHint(QPainter::Antialiasing);
    paintUnderContent(painter);
}

void OverlayRoute::resizeEvent(QResizeEvent* event)
{
    if (event->oldSize().isValid() && event->size() != event->oldSize())
        dropUnder();  // the window beneath is laid out anew
    layoutContent(progress_);
}

void OverlayRoute::mousePressEvent(QMouseEvent* event)
{
    barrierPressed_ = !contentRect().contains(event->position().toPoint());
    event->accept();
}

void OverlayRoute::mouseReleaseEvent(QMouseEvent* event)
{
    const bool onBarrier = !contentRect().contains(event->position().toPoint());
    if (std::exchange(barrierPressed_, false) && onBarrier && event->button() == Qt::LeftButton)
        close();
    event->accept();
}

void OverlayRoute::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    // Keys the content left unhandled stop here: the page underneath is not reachable.
    event->accept();
}

bool OverlayRoute::focusNextPrevChild(bool next)
{
    // Tab cycles inside the route; the page underneath never takes the focus.
    const QList<QWidget*> chain = focus_rule::tabStops(this);
    if (chain.isEmpty())
        return true;
    QWidget* current = QApplication::focusWidget();
    // The route itself holds the focus when it has no field and no primary action to give it:
    // Tab then starts at its first stop.
    if (current && current != this && isAncestorOf(current) && !chain.contains(current)) {
        // The focused control is going away (hidden with its panel, or no longer a Tab stop while
        // it is busy): the rule picks anew rather than the first stop, the close button.
        focus_rule::enter(this);
        return true;
    }
    qsizetype at = chain.indexOf(current);
    if (at < 0)
        at = next ? -1 : 0;
    const qsizetype n = chain.size();
    QWidget* target = chain.at(((next ? at + 1 : at - 1) % n + n) % n);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    showWhole(target);
    return true;
}

void OverlayRoute::showWhole(QWidget* target)
{
    // The whole control with its focus look, not only a field's cursor, which is all a scroll area
    // brings into view of a line edit.
    constexpr int look = 8;
    for (QWidget* up = target->parentWidget(); up && up != this; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(target))
            continue;
        const QRect box(target->mapTo(area->widget(), QPoint()), target->size());
        area->ensureVisible(box.center().x(), box.center().y(), box.width() / 2 + look, box.height() / 2 + look);
    }
}

bool closeOverlay(QWidget* from, std::any value)
{
    for (QWidget* w = from; w; w = w->parentWidget()) {
        if (auto* route = qobject_cast<OverlayRoute*>(w)) {
            if (route->isClosing())
                return false;
            route->close(std::move(value));
            return true;
        }
    }
    return false;
}

void refocusOverlay(QWidget* from)
{
    const QPointer<QWidget> guard(from);
    // After the swap has run its course (footers follow the same change later).
    QTimer::singleShot(0, from, [guard] {
        for (QWidget* w = guard; w; w = w->parentWidget()) {
            if (auto* route = qobject_cast<OverlayRoute*>(w)) {
                if (!route->isClosing())
                    focus_rule::enter(route);
                return;
            }
        }
    });
}

bool inClosingOverlay(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* route = qobject_cast<const OverlayRoute*>(w))
            return route->isClosing();
    }
    return false;
}

bool inOpenOverlay(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* route = qobject_cast<const OverlayRoute*>(w))
            return !route->isClosing();
    }
    return false;
}

void warnOverlayValueType(const char* expected, const char* actual)
{
    qCWarning(lcOverlay) << "overlay closed with a value of another type:" << actual << "expected" << expected;
}
