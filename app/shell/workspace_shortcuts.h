#pragma once

#include "shell/section.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

// What a key press asks of the workspace: a section to go to, or the sidebar toggle.
struct WorkspaceKeyAction {
    std::optional<Section> section;
    bool toggleSidebar = false;

    bool operator==(const WorkspaceKeyAction&) const = default;
};

// Ctrl with a digit 1 to 9 of the main keyboard goes to the section at that position, Ctrl+K to
// search, Ctrl+B toggles the sidebar. Ctrl alone: with Shift, Alt, Meta or from the keypad the
// keys are not the workspace's. Key repeat counts as a press.
std::optional<WorkspaceKeyAction> workspaceKeyAction(int key, Qt::KeyboardModifiers modifiers);

// The workspace's keyboard shortcuts, active while the keyboard focus is inside the workspace and
// not inside a dialog or side sheet. The keys are taken already in the shortcut-override step, so
// a text field with the focus does not keep Ctrl+K (or any of them) for itself.
class WorkspaceShortcuts final : public QObject {
    Q_OBJECT
public:
    WorkspaceShortcuts(QWidget* workspace, std::function<void(Section)> go, std::function<void()> toggleSidebar);
    ~WorkspaceShortcuts() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWorkspace(QObject* receiver) const;

    QPointer<QWidget> workspace_;
    std::function<void(Section)> go_;
    std::function<void()> toggleSidebar_;
};
