#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class Interactive;

// A path of labels separated by chevrons; every item but the last can be pressed and reports its
// position; the last is plain text.
class Breadcrumbs : public QWidget {
    Q_OBJECT
public:
    Breadcrumbs(QStringList items, std::function<void(int)> onTap, QWidget* parent = nullptr);

    int itemCount() const { return int(items_.size()); }
    // The pressable widget of an item; nullptr for the last item.
    Interactive* pressableItem(int index) const;
    int chevronCount() const { return chevrons_; }

private:
    QStringList items_;
    QList<Interactive*> pressable_;
    int chevrons_ = 0;
};
