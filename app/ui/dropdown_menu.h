#pragma once

#include "i18n/ui_text.h"
#include "ui/overlay_outcome.h"

#include <QListView>
#include <QStringList>

#include <memory>
#include <optional>

class OverlayLayer;
class QLabel;
class QStandardItemModel;
class AppSearchField;

// The rows of a choice: each item's label on one line, the current one marked with a check
// (and, in the menu, in bold). A click or Enter picks a row; `picked` gives the item's position.
class ChoiceList : public QListView {
    Q_OBJECT
public:
    ChoiceList(const QStringList& labels, std::optional<int> current, int rowHeight, bool boldCurrent,
               QWidget* parent = nullptr);

    // Shows only the items at these positions, in this order.
    void showItems(const QList<int>& positions);
    QList<int> shownItems() const;
    QStringList shownLabels() const;
    int rowHeight() const { return rowHeight_; }

signals:
    void picked(int position);

private:
    QStringList labels_;
    std::optional<int> current_;
    int rowHeight_;
    QStandardItemModel* model_;
};

// The menu anchored under a field (4 px below it, as wide as it, at most 320 px tall).
// Completes with the chosen position (int), or no value when dismissed.
std::shared_ptr<OverlayOutcome> openChoiceMenu(OverlayLayer* layer, const QRect& anchor, const QStringList& labels,
                                               std::optional<int> current);

// The searchable picker: the positions of the items whose label contains the query (trimmed,
// any case), in list order.
QList<int> matchingItems(const QStringList& labels, const QString& query);

// The searchable picker dialog. Completes like the menu.
std::shared_ptr<OverlayOutcome> openSearchPicker(OverlayLayer* layer, const UiText& title, const QStringList& labels,
                                                 std::optional<int> current);

class SearchPickerPanel : public QWidget {
    Q_OBJECT
public:
    SearchPickerPanel(const UiText& title, const QStringList& labels, std::optional<int> current,
                      QWidget* parent = nullptr);
    AppSearchField* searchField() const { return search_; }
    ChoiceList* list() const { return list_; }
    QLabel* noMatchLabel() const { return noMatch_; }
    QSize sizeHint() const override { return {420, 460}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList labels_;
    AppSearchField* search_;
    ChoiceList* list_;
    QLabel* noMatch_;
};
