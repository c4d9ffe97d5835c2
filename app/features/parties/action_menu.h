#pragma once

#include "features/parties/ledger_page_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace parties {

// The list of a "More actions" menu: each entry an icon and a label, 38 high, danger ones in red,
// an optional divider above an entry. Up and Down walk the entries.
class ActionMenuPanel : public QWidget {
    Q_OBJECT
public:
    explicit ActionMenuPanel(const QList<LedgerMenuEntry>& entries, QWidget* parent = nullptr);

    QWidget* firstEntry() const { return entries_.value(0); }
    // The entry of a value, for tests; null when the menu does not offer it.
    QWidget* entry(const QString& value) const;
    QStringList values() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<QWidget*> entries_;
};

// Opens the menu under `anchor` (its right edges aligned) and completes with the chosen value,
// none when it was dismissed.
QCoro::Task<std::optional<QString>> showActionMenu(QWidget* anchor, QList<LedgerMenuEntry> entries);

}  // namespace parties
