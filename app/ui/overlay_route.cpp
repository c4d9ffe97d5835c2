#include "ui/overlay_route.h"

#include "i18n/i18n.h"
#include "ui/overlay_layer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

Q_LOGGING_CATEGORY(lcOverlay, "mintora.ui.overlay")

OverlayRoute::OverlayRoute(OverlayLayer* layer, Look look)
    : QWidget(layer->window()), layer_(layer), look_(std::move(look)),
      animation_(new QVariantAnimation(this))
{
    retranslate(this, [this] { setAccessibleName(trText(look_.barrierLabel)); });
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
    });
}

OverlayRoute::~OverlayRoute()
{
    // Destroyed without a close (its window went away): the awaiting task still finishes.
    outcome_->complete({});
    releaseOwned();
}

void OverlayRoute::open()
{
    if (!layer_)
        return;
    previousFocus_ = QApplication::focusWidget();
    layer_->addRoute(this);
    show();
    layoutContent(0);
    if (QWidget* target = initialFocus())
        target->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    animation_->setDirection(QAbstractAnimation::Forward);
    animation_->start();
}

void OverlayRoute::close(std::any value)
{
    if (closing_)
        return;
    closing_ = true;
    outcome_->complete(std::move(value));
    // The page underneath takes input again while the route slides or fades away.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (previousFocus_ && previousFocus_->isVisible())
        previousFocus_->setFocus(Qt::OtherFocusReason);
    else if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    if (progress_ <= 0 && animation_->state() != QAbstractAnimation::Running) {
        finishExit();
        return;
    }
    // Backwards over the same curve: the exit mirrors the entry.
    animation_->setDirection(QAbstractAnimation::Backward);
    if (animation_->state() != QAbstractAnimation::Running)
        animation_->start();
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
    QColor barrier = look_.barrier;
    barrier.setAlphaF(barrier.alphaF() * qBound(0.0, progress_, 1.0));
    painter.fillRect(rect(), barrier);
    painter.setRenderHint(QPainter::Antialiasing);
    paintUnderContent(painter);
}

void OverlayRoute::resizeEvent(QResizeEvent*)
{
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
    QList<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    }
    if (chain.isEmpty())
        return true;
    QWidget* current = QApplication::focusWidget();
    qsizetype at = chain.indexOf(current);
    if (at < 0)
        at = next ? -1 : 0;
    const qsizetype n = chain.size();
    QWidget* target = chain.at(((next ? at + 1 : at - 1) % n + n) % n);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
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
    qCWarning(lcOverlay) << "overlay closed with a value of another type:" << actual << "expected"
                         << expected;
}
