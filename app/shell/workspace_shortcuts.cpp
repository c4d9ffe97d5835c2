#include "shell/workspace_shortcuts.h"

#include "ui/overlay_route.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

std::optional<WorkspaceKeyAction> workspaceKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's digits carry KeypadModifier, so they fail this test too.
    if (modifiers != Qt::ControlModifier)
        return std::nullopt;
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        if (const auto section = sectionForShortcutDigit(key - Qt::Key_0))
            return WorkspaceKeyAction{section, false};
        return std::nullopt;
    }
    if (key == Qt::Key_K)
        return WorkspaceKeyAction{Section::search, false};
    if (key == Qt::Key_B)
        return WorkspaceKeyAction{std::nullopt, true};
    return std::nullopt;
}

WorkspaceShortcuts::WorkspaceShortcuts(QWidget* workspace, std::function<void(Section)> go,
                                       std::function<void()> toggleSidebar)
    : QObject(workspace), workspace_(workspace), go_(std::move(go)), toggleSidebar_(std::move(toggleSidebar))
{
    // Application-wide: the override step reaches the focused widget first, and a text field
    // would otherwise claim Ctrl+K (delete to the end of the line) before the workspace sees it.
    qApp->installEventFilter(this);
}

WorkspaceShortcuts::~WorkspaceShortcuts()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool WorkspaceShortcuts::inWorkspace(QObject* receiver) const
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || !workspace_)
        return false;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // A dialog or side sheet keeps its keys, even where it lives inside the workspace's window.
        if (qobject_cast<OverlayRoute*>(w))
            return false;
        if (w == workspace_)
            return true;
    }
    return false;
}

bool WorkspaceShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto action = workspaceKeyAction(key->key(), key->modifiers());
    if (!action || !inWorkspace(watched))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken: the press that follows comes to this filter instead of acting in the field.
        key->accept();
        return true;
    }
    if (action->section)
        go_(*action->section);
    else if (action->toggleSidebar)
        toggleSidebar_();
    return true;
}
