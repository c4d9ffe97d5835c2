#pragma once

#include "support/run_sync.h"
#include "ui/animated_color.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <chrono>

namespace testing_support {

// How a Tab stop is named in a failure: its object name, else its nearest named ancestor's
// (with its class), so that "QLineEdit in mobileField" says where it is.
inline QString describeStop(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
        if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_")))
            return QStringLiteral("%1 in %2").arg(QString::fromLatin1(w->metaObject()->className()), up->objectName());
    }
    return QString::fromLatin1(w->metaObject()->className());
}

// The Tab stops reached by pressing Tab from `start` (focused first) until the focus comes back
// to a stop already seen, at most `limit` presses.
inline QList<QWidget*> tabWalk(QWidget* start, int limit = 80)
{
    QList<QWidget*> seen;
    start->setFocus(Qt::TabFocusReason);
    spinUntil([start] { return start->hasFocus(); }, std::chrono::seconds(2));
    for (int i = 0; i < limit; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || seen.contains(focus))
            break;
        seen.append(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return seen;
}

// Spins until `focused` has the focus and the kit's colours have ended their easing to the new
// look (focus changes animate). False when either is still not so at the limit.
inline bool focusLookSettled(QWidget* focused)
{
    return spinUntil([focused] { return focused->hasFocus() && AnimatedColor::easing() == 0; },
                     std::chrono::seconds(5));
}

// The Tab stops among `stops` that look the same with the keyboard focus as without it: the
// window around each stop is compared with the stop focused by Tab and with the focus elsewhere
// (`elsewhere` must take it without scrolling anything). The stop is focused first, so a page
// that scrolls to bring it into sight has done so before either picture; a stop that moves
// between the two pictures counts as showing nothing, since only its move would tell them apart.
inline QStringList stopsWithoutFocusLook(const QList<QWidget*>& stops, QWidget* elsewhere)
{
    QStringList blank;
    for (QWidget* stop : stops) {
        // In sight first: a stop scrolled out of its list shows nothing either way.
        for (QWidget* up = stop->parentWidget(); up; up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up))
                scroll->ensureWidgetVisible(stop, 0, 0);
        }
        QWidget* window = stop->window();
        stop->setFocus(Qt::TabFocusReason);
        focusLookSettled(stop);
        const QPoint at = stop->mapTo(window, QPoint());
        const QRect area = QRect(at, stop->size()).adjusted(-6, -6, 6, 6);
        const QImage with = window->grab(area).toImage();
        elsewhere->setFocus(Qt::OtherFocusReason);
        focusLookSettled(elsewhere);
        const QImage without = window->grab(area).toImage();
        if (with == without || stop->mapTo(window, QPoint()) != at)
            blank << describeStop(stop);
    }
    return blank;
}

}  // namespace testing_support
