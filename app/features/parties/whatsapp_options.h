#pragma once

#include "features/common/share_dialog.h"
#include "ui/interactive.h"
#include "state/records.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DemoStore;

namespace parties {

// What "Share latest bill" sends for the party's newest bill or estimate; none without documents.
std::optional<ShareRequest> latestBillShare(const DemoStore& store, const Party& party);

// One row of the WhatsApp options: its icon in a pale square, the title over the subtitle and a
// chevron; a click, Enter or Space runs it.
class OptionRow : public Interactive {
    Q_OBJECT
public:
    OptionRow(AppIcon icon, const QString& title, const QString& subtitle, std::function<void()> action,
              QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace parties
