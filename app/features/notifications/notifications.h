#pragma once

#include <QString>

#include <functional>

class QWidget;

// The notifications area's entry point: the notifications section over the process-wide
// notification centre, opening the record a notice points to through `onOpenResult` (a section
// slug and a record id).
QWidget* notificationsPage(QWidget* parent, std::function<void(const QString& slug, const QString& id)> onOpenResult);
