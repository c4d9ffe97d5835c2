#include "ui/focus_rule.h"

#include "ui/app_button.h"
#include "ui/interactive.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <utility>

namespace focus_rule {
namespace {

bool lastInputWasKey = false;
QPointer<QWidget> opener;

class InputWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            lastInputWasKey = true;
            opener = nullptr;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            lastInputWasKey = false;
            opener = nullptr;
            break;
        default: break;
        }
        return false;
    }
};

// A place to type or choose a value: neither a button, a list of rows nor a scrolling frame.
bool isField(const QWidget* w)
{
    return !qobject_cast<const Interactive*>(w) && !qobject_cast<const QAbstractButton*>(w) &&
        !qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QScrollArea*>(w);
}

bool isPrimaryAction(const QWidget* w)
{
    const auto* button = qobject_cast<const AppButton*>(w);
    return button && button->variant() == AppButtonVariant::primary;
}

}  // namespace

QList<QWidget*> tabStops(const QWidget* root)
{
    QList<QWidget*> stops;
    if (!root)
        return stops;
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops.append(w);
    }
    return stops;
}

QWidget* entryTarget(const QWidget* root)
{
    const QList<QWidget*> stops = tabStops(root);
    for (QWidget* w : stops) {
        if (isField(w))
            return w;
    }
    for (QWidget* w : stops) {
        if (isPrimaryAction(w))
            return w;
    }
    // Not the close button: Enter there would close what just opened.
    return nullptr;
}

void chainInOrder(const QList<QWidget*>& groups)
{
    QList<QWidget*> stops;
    for (QWidget* group : groups) {
        if (!group)
            continue;
        if ((group->focusPolicy() & Qt::TabFocus) && !group->focusProxy())
            stops.append(group);
        for (QWidget* w = group->nextInFocusChain(); w && w != group; w = w->nextInFocusChain()) {
            if (group->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                stops.append(w);
        }
    }
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

void keepInPlace(QWidget* container)
{
    if (!container)
        return;
    QList<QWidget*> stops;
    for (QWidget* w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        if (container->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops.append(w);
    }
    if (stops.isEmpty())
        return;
    // setTabOrder ignores a widget that takes no focus: the container takes it for the moment.
    QList<std::pair<QWidget*, Qt::FocusPolicy>> borrowed;
    const auto borrow = [&borrowed](QWidget* w) {
        if (!(w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            borrowed.append({w, w->focusPolicy()});
            w->setFocusPolicy(Qt::TabFocus);
        }
    };
    borrow(container);
    QWidget* previous = container;
    for (QWidget* stop : stops) {
        // setTabOrder also leaves a stop where it is when only widgets that take no focus lie
        // between: one of them (a button still without its action) may take it later, and would
        // then come first. They take it for the moment too, so the stop really moves.
        for (QWidget* w = previous->nextInFocusChain(); w && w != stop && w != previous; w = w->nextInFocusChain())
            borrow(w);
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
    for (auto it = borrowed.crbegin(); it != borrowed.crend(); ++it)
        it->first->setFocusPolicy(it->second);
}

HeldFocus holdFocus(const QWidget* content)
{
    QWidget* focus = QApplication::focusWidget();
    if (!content || !focus || !content->isAncestorOf(focus) || focus->objectName().isEmpty())
        return {};
    const auto* pressable = qobject_cast<const Interactive*>(focus);
    return {focus->objectName(), pressable ? pressable->focused() : lastInputWasKey};
}

void placeRebuilt(QWidget* container, QWidget* fresh, const HeldFocus& held)
{
    keepInPlace(container);
    if (!fresh)
        return;
    // A layout shows a widget added to a shown parent only later: now, so that the focus can go
    // there, here or from an overlay closing in this same turn.
    if (container->isVisible() && !fresh->testAttribute(Qt::WA_WState_ExplicitShowHide))
        fresh->show();
    if (held.name.isEmpty())
        return;
    for (QWidget* w : fresh->findChildren<QWidget*>(held.name)) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(held.keyboard && !isField(w) ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
            return;
        }
    }
}

void enter(QWidget* root)
{
    if (!root)
        return;
    if (QWidget* target = entryTarget(root))
        give(target);
    else
        root->setFocus(Qt::OtherFocusReason);
}

void give(QWidget* target)
{
    if (!target)
        return;
    // A field shows its focus whatever the reason (a keyboard reason would select its text); a
    // control shows its ring only to someone using the keys. Not the Tab reason: that one says
    // where Tab came in (a table takes it at its headings).
    const bool ring = lastInputWasKey && !isField(target);
    target->setFocus(ring ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
}

void markOpener(QWidget* widget)
{
    opener = widget;
}

QWidget* takeOpener()
{
    return std::exchange(opener, nullptr).data();
}

void trackInput()
{
    static InputWatch* watch = nullptr;
    if (watch || !QCoreApplication::instance())
        return;
    watch = new InputWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

bool keyboardLast()
{
    return lastInputWasKey;
}

}  // namespace focus_rule
