#pragma once

#include "state/records.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppSearchField;
class DemoStore;
class EmptyState;
class QListView;

namespace transactions {

// The parties that match a search, customers first, each group in the store's order: the search
// (trimmed, case ignored) anywhere in the name, or, blanks removed on both sides, in the phone.
struct PartyChoices {
    QList<PartyPtr> customers;
    QList<PartyPtr> suppliers;
};
PartyChoices partyChoices(const QList<PartyPtr>& parties, const QString& search);

// One list of the matching parties under the headings "Customers" and "Suppliers" (a heading only
// over a group with matches). Rows are painted, not widgets, so ten thousand parties cost what a
// screenful does.
class PartyChoiceModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HeadingRole = Qt::UserRole + 1, PartyIdRole, PhoneRole, ChosenRole };

    explicit PartyChoiceModel(QObject* parent = nullptr);

    void setChoices(const PartyChoices& choices, const std::optional<QString>& chosen);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isHeading(int row) const;
    // The party of a row; null for a heading.
    PartyPtr partyAt(int row) const;

private:
    struct Row {
        std::optional<PartyKind> heading;
        PartyPtr party;
    };
    QList<Row> rows_;
    std::optional<QString> chosen_;
};

// The body of the choice dialog: the search box over the list, or "No matches found". A click, or
// Enter or Space on a row, closes the dialog with that party's id.
class PartyChoiceList : public QWidget {
    Q_OBJECT
public:
    PartyChoiceList(std::shared_ptr<DemoStore> store, std::optional<QString> chosen, QWidget* parent = nullptr);

    AppSearchField* searchField() const { return search_; }
    QListView* view() const { return view_; }
    PartyChoiceModel* model() const { return model_; }
    EmptyState* emptyState() const { return empty_; }

    // Closes the dialog with the party of `row` (a heading does nothing).
    void choose(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    std::shared_ptr<DemoStore> store_;
    std::optional<QString> chosen_;
    AppSearchField* search_;
    QListView* view_;
    PartyChoiceModel* model_;
    EmptyState* empty_;
};

// The dialog "Select customer or supplier" over PartyChoiceList; the chosen party's id, none when
// it was dismissed.
QCoro::Task<std::optional<QString>> choosePartyFromList(QWidget* context, std::shared_ptr<DemoStore> store,
                                                        std::optional<QString> chosen);

}  // namespace transactions
