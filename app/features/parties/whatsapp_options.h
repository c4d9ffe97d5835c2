#pragma once

#include "ui/interactive.h"
#include "ui/icons/app_icon.h"

#include <QWidget>

#include <functional>

namespace parties {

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
