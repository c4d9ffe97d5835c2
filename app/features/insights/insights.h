#pragma once

#include <QString>

#include <functional>
#include <memory>

class DemoStore;
class QWidget;

// The insights area's entry point: the insights section (InsightsWorkspaceView builds
// InsightsPage): key figures, the ledger margin of a period, monthly growth, collection trends,
// the largest defaulters and balances, low stock, and the outstanding list as CSV.
// `onOpenSection` opens a section by slug; `onOpenResult` a record by section slug and id.
QWidget* insightsWorkspaceView(QWidget* parent, std::shared_ptr<DemoStore> store,
                               std::function<void(const QString& slug)> onOpenSection,
                               std::function<void(const QString& kind, const QString& id)> onOpenResult);
