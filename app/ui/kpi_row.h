#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"

#include <QColor>
#include <QList>
#include <QWidget>

class KpiCard;

// Key figures side by side in one line at every width, sharing it equally with 14 between them.
class KpiRow : public QWidget {
    Q_OBJECT
public:
    struct Card {
        UiText label;
        AppIcon icon;
        QColor accent;
    };

    explicit KpiRow(const QList<Card>& cards, QWidget* parent = nullptr);

    KpiCard* card(int index) const { return cards_.value(index); }

private:
    QList<KpiCard*> cards_;
};
