#pragma once

// Walking an open sheet or dialog with Tab: the controls it shows, the order a reader sees them
// in, and the stops Tab reaches from the focused one.
#include "support/focus_look.h"
#include "ui/interactive.h"
#include "ui/overlay_route.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStringList>
#include <QTest>

#include <functional>

namespace testing_support {

// The controls of an open overlay that a user can act on: shown, enabled, and either a Tab stop
// or something pressable (a button, an Interactive with an action), which must be one.
inline QList<QWidget*> overlayControls(const QWidget* route)
{
    QList<QWidget*> controls;
    for (QWidget* w : route->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->focusProxy())
            continue;
        bool control = (w->focusPolicy() & Qt::TabFocus) != 0;
        if (const auto* pressable = qobject_cast<const Interactive*>(w))
            control = control || pressable->isInteractive();
        else if (qobject_cast<const QAbstractButton*>(w))
            control = true;
        if (control)
            controls.append(w);
    }
    return controls;
}

// Negative when a reader meets box `a` before box `b` of one parent: rows from the top, left to
// right in a row (boxes side by side are one row, so a column is read through before the next).
inline int readingCompare(const QRect& a, const QRect& b)
{
    const bool sameRow = a.top() < b.bottom() && b.top() < a.bottom();
    if (!sameRow)
        return a.top() < b.top() ? -1 : 1;
    return a.left() - b.left();
}

// Whether a reader meets `a` before `b`: the parts that hold them side by side in their nearest
// common parent decide (a scroll area's rows come before the footer below it, whatever the
// scroll position).
inline bool readBefore(const QWidget* a, const QWidget* b)
{
    QList<const QWidget*> upA;
    for (const QWidget* w = a; w; w = w->parentWidget())
        upA.prepend(w);
    QList<const QWidget*> upB;
    for (const QWidget* w = b; w; w = w->parentWidget())
        upB.prepend(w);
    qsizetype i = 0;
    while (i < upA.size() && i < upB.size() && upA[i] == upB[i])
        ++i;
    if (i == upA.size() || i == upB.size())
        return i == upA.size() && i < upB.size();  // a holds b: a first
    return readingCompare(upA[i]->geometry(), upB[i]->geometry()) < 0;
}

// The overlay's controls in the order a reader sees them.
inline QList<QWidget*> controlsInReadingOrder(const QWidget* route)
{
    QList<QWidget*> ordered;
    for (QWidget* control : overlayControls(route)) {
        qsizetype at = ordered.size();
        while (at > 0 && readBefore(control, ordered[at - 1]))
            --at;
        ordered.insert(at, control);
    }
    return ordered;
}

// The stops Tab reaches from the focused widget until it comes back to the first stop reached,
// at most `limit` presses; a table's two stops (headings, rows) count as one. Stops at a widget
// outside `route` (appended, so a failure shows it). `beforeEach`, when given, runs before each
// press with its number (something that happens on the way, a toast say).
inline QList<QWidget*> tabCycle(const QWidget* route, int limit = 80, const std::function<void(int)>& beforeEach = {})
{
    QList<QWidget*> cycle;
    for (int i = 0; i < limit; ++i) {
        if (beforeEach)
            beforeEach(i);
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, Qt::Key_Tab);
        QWidget* reached = QApplication::focusWidget();
        if (!reached || !route->isAncestorOf(reached) || reached == route) {
            cycle.append(reached);
            break;
        }
        if (!cycle.isEmpty() && reached == cycle.last())
            continue;
        if (!cycle.isEmpty() && reached == cycle.first())
            break;
        cycle.append(reached);
    }
    return cycle;
}

inline QString describeStops(const QList<QWidget*>& stops)
{
    QStringList names;
    for (const QWidget* stop : stops)
        names << (stop ? describeStop(stop) : QStringLiteral("(nothing)"));
    return names.join(QStringLiteral(" | "));
}

}  // namespace testing_support
