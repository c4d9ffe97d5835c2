#pragma once

#include <QAccessible>
#include <QHash>
#include <QObject>

#include <optional>

namespace testing_support {

// Assistive technology listening from the start, as a screen reader that runs before the program
// does: while it lives accessibility is active, so every accessibility event is sent and makes its
// object's interface at that moment, and the role each object had at its first event is kept (a
// reader keeps what it learnt first). Make it before the widgets to be read; one at a time.
class AccessibilityListener {
public:
    AccessibilityListener();
    ~AccessibilityListener();
    AccessibilityListener(const AccessibilityListener&) = delete;
    AccessibilityListener& operator=(const AccessibilityListener&) = delete;

    // The role `object` was read as when the first event about it was sent; none when none was.
    std::optional<QAccessible::Role> firstRole(const QObject* object) const;
    int events() const { return events_; }

private:
    static void heard(QAccessibleEvent* event);

    QHash<const QObject*, QAccessible::Role> firstRoles_;
    QObject context_;  // ends the watches of destroyed objects with the listener
    int events_ = 0;
    QAccessible::UpdateHandler previous_ = nullptr;
};

}  // namespace testing_support
