#include "accessibility_listener.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace testing_support {
namespace {

AccessibilityListener* g_listening = nullptr;

// Qt's own switch for a bridge that has found a screen reader (what its tests use): the offscreen
// platform has no bridge to turn it on.
void setActive(bool active)
{
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    if (QPlatformAccessibility* accessibility = platform ? platform->accessibility() : nullptr)
        accessibility->setActive(active);
}

}  // namespace

AccessibilityListener::AccessibilityListener()
{
    Q_ASSERT(!g_listening);
    g_listening = this;
    setActive(true);
    previous_ = QAccessible::installUpdateHandler(&AccessibilityListener::heard);
}

AccessibilityListener::~AccessibilityListener()
{
    QAccessible::installUpdateHandler(previous_);
    setActive(false);
    g_listening = nullptr;
}

std::optional<QAccessible::Role> AccessibilityListener::firstRole(const QObject* object) const
{
    const auto it = firstRoles_.constFind(object);
    return it == firstRoles_.constEnd() ? std::nullopt : std::optional<QAccessible::Role>(*it);
}

void AccessibilityListener::heard(QAccessibleEvent* event)
{
    AccessibilityListener* self = g_listening;
    QObject* object = event->object();
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!self || !object || !iface)
        return;
    ++self->events_;
    if (self->firstRoles_.contains(object))
        return;
    self->firstRoles_.insert(object, iface->role());
    // A later object at the same address is another object.
    QObject::connect(object, &QObject::destroyed, &self->context_,
                     [self, object] { self->firstRoles_.remove(object); });
}

}  // namespace testing_support
