#pragma once

#include "ui/icons/app_icon.h"
#include "ui/interactive.h"

#include <functional>

class QLabel;
class Tr;

namespace settings {

// One row of the settings page's "More" and "Support & Legal" panels: the icon, the label
// (semibold, taking the free width), an optional muted trailing text and, when the row has an
// action, a chevron and a light background under the pointer. A row without an action only
// informs: no chevron, no hover, no focus.
class LinkRow : public Interactive {
    Q_OBJECT
public:
    LinkRow(AppIcon icon, const QString& label, std::function<void()> action, const QString& trailing = {},
            QWidget* parent = nullptr);

    Tr* label() const { return label_; }
    QLabel* trailing() const { return trailing_; }
    bool showsChevron() const { return chevron_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tr* label_;
    QLabel* trailing_ = nullptr;
    QWidget* chevron_ = nullptr;
};

}  // namespace settings
