#pragma once

#include "i18n/ui_text.h"

#include <QList>
#include <QWidget>

#include <functional>

class Interactive;

// A path of labels separated by chevrons; every item but the last can be pressed and reports its
// position; the last is plain text. Each item is a text or data (a party's name) by type.
class Breadcrumbs : public QWidget {
    Q_OBJECT
public:
    Breadcrumbs(QList<UiText> items, std::function<void(int)> onTap, QWidget* parent = nullptr);

    int itemCount() const { return int(items_.size()); }
    // The pressable widget of an item; nullptr for the last item.
    Interactive* pressableItem(int index) const;
    int chevronCount() const { return chevrons_; }

private:
    QList<UiText> items_;
    QList<Interactive*> pressable_;
    int chevrons_ = 0;
};
