#pragma once

#include "features/search/search.h"
#include "features/search/search_model.h"

#include <QWidget>

#include <memory>

class AppSearchField;
class QProgressBar;
class Tr;

namespace search {

class IdleView;
class ResultsPane;

// The search screen: the progress bar while a request is out, the failure in red, the header,
// the box with its hint, then the results (facets and grouped hits) or the idle view, and the
// footer. Up and Down move the selection and Enter opens the selected hit while the box has
// the focus. It reads nothing of the store: hits come only from the service.
class GlobalSearchView : public QWidget {
    Q_OBJECT
public:
    GlobalSearchView(std::shared_ptr<DemoStore> store, SearchResultOpener openSearchResult,
                     SectionSlugOpener openSectionSlug, QWidget* parent = nullptr,
                     std::chrono::milliseconds debounce = SearchModel::kDebounce);

    SearchModel& model() { return *model_; }
    AppSearchField* box() const { return box_; }
    QProgressBar* progress() const { return progress_; }
    Tr* errorText() const { return error_; }
    ResultsPane* results() const { return results_; }
    IdleView* idle() const { return idle_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void open(const Item& hit);
    void useRecent(const QString& text);
    void revealSelected();

    std::shared_ptr<DemoStore> store_;  // the section's store; the screen reads none of it
    SearchResultOpener openSearchResult_;
    SectionSlugOpener openSectionSlug_;
    SearchModel* model_;
    QProgressBar* progress_;
    Tr* error_;
    AppSearchField* box_;
    ResultsPane* results_;
    IdleView* idle_;
};

}  // namespace search
