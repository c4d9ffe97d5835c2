#pragma once

#include "core/debounce.h"
#include "core/latest_load.h"
#include "features/search/search_answer.h"
#include "features/search/search_kind.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <chrono>
#include <optional>

namespace search {

// The facet column's counts: per kind and of all hits.
struct FacetCounts {
    std::array<int, kKinds.size()> byKind{};
    int all = 0;

    int of(std::optional<Kind> kind) const { return kind ? byKind[std::size_t(*kind)] : all; }
};

// Counts in one pass over the hits.
FacetCounts countHits(const QList<Item>& hits);
// The hits of one kind (all of them for none), in hit order.
QList<Item> hitsOfKind(const QList<Item>& hits, std::optional<Kind> kind);

// The state of the search screen, without widgets: the typed text, the pending search 700 ms
// after the last change, the request (q = the trimmed text, limit 25) and its hits, the chosen
// facet and the keyboard's selection. Its loads (core/latest_load.h), dropped at every change of
// the text, drop the outcome (hits or failure) of a request the text has moved on from.
class SearchModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDebounce{700};
    static constexpr int kLimit = 25;

    explicit SearchModel(std::chrono::milliseconds debounce = kDebounce, QObject* parent = nullptr);
    ~SearchModel() override;

    // Every change of the box: the hits, the error and the selection go at once, the pending
    // search is cancelled, and a text of 2 or more characters (trimmed) is searched after the pause.
    void setQuery(const QString& raw);
    // Chooses a facet (none: all results); the selection goes back to the first hit.
    void setKindFilter(std::optional<Kind> kind);
    // Moves the selection by `delta` within the filtered hits; false (nothing done) when there
    // are none.
    bool moveSelection(int delta);
    // The selected hit of the filtered list; none when it is empty.
    std::optional<Item> selectedHit() const;
    // Before a hit is opened: the typed text goes to the recent searches.
    void recordQuery() const;

    const QString& query() const { return query_; }
    QString trimmedQuery() const { return query_.trimmed(); }
    // Whether the text is long enough to search (otherwise the idle view shows).
    bool searching() const;
    std::optional<Kind> kindFilter() const { return kindFilter_; }
    int selected() const { return selected_; }
    const QList<Item>& hits() const { return hits_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    bool searchPending() const;

    // The hits of the chosen facet, in hit order.
    QList<Item> filtered() const;
    // The count of hits of one kind; of all hits for none.
    int countOf(std::optional<Kind> kind) const;

signals:
    void changed();

private:
    void debounceFired();
    void startFetch(const QString& text);
    static QCoro::Task<> fetch(QPointer<SearchModel> model, quint64 generation, QString text);

    Debounce debounce_;
    std::optional<Kind> kindFilter_;
    QString query_;
    int selected_ = 0;
    QList<Item> hits_;
    bool loading_ = false;
    std::optional<QString> error_;
    LatestLoad loads_;
};

}  // namespace search
