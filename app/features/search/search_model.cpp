/*
 * Runs a search from the typed text to the selectable hits. setQuery() clears the old outcome and
 * starts the debounce; when that fires, the text is recorded and fetch() asks the server. The
 * answer is stored only if its generation is still the current one. The facet and the selection
 * work on the stored hits and send no request.
 */
#include "features/search/search_model.h"

#include "api/api_client.h"
#include "core/detached_task.h"
#include "core/state_error.h"
#include "features/search/search_recents.h"

#include <algorithm>

namespace search {

SearchModel::SearchModel(std::chrono::milliseconds debounce, QObject* parent)
    : QObject(parent), debounce_(debounce, [this] { debounceFired(); })
{}

SearchModel::~SearchModel() = default;

bool SearchModel::searching() const
{
    return characterCount(trimmedQuery()) >= kMinimumQuery;
}

bool SearchModel::searchPending() const
{
    return debounce_.pending();
}

// The chosen facet is the one thing that survives a change of text. The signal goes out last, when
// all fields agree.
void SearchModel::setQuery(const QString& raw)
{
    query_ = raw;
    selected_ = 0;
    hits_.clear();
    error_.reset();
    loading_ = false;
    loads_.drop();
    debounce_.stop();
    if (searching())
        debounce_.start();
    emit changed();
}

void SearchModel::debounceFired()
{
    SearchRecents::instance().record(query_);
    startFetch(query_);
}

void SearchModel::startFetch(const QString& text)
{
    const quint64 generation = loads_.start();
    loading_ = true;
    emit changed();
    runDetached(fetch(QPointer<SearchModel>(this), generation, text.trimmed()), QStringLiteral("Searching"));
}

// Static, with a QPointer, because the model may be destroyed while the request is awaited. The
// text is taken by value so that the coroutine keeps its own copy across the suspension.
QCoro::Task<> SearchModel::fetch(QPointer<SearchModel> model, quint64 generation, QString text)
{
    // Stays empty only on failure; an answer without hits is an empty list and sets no error.
    std::optional<QList<Item>> found;
    QString failure;
    try {
        const ApiQuery query{{QStringLiteral("q"), text}, {QStringLiteral("limit"), QString::number(kLimit)}};
        const QJsonValue data = co_await ApiClient::instance().get(QStringLiteral("/search"), query);
        found = parseSearchAnswer(data);
    } catch (const std::exception& error) {
        failure = failureText(error);
    } catch (...) {
        failure = QStringLiteral("Something went wrong.");
    }
    // Closed meanwhile, or the text changed since: neither the hits nor the failure apply.
    if (!LatestLoad::wins(model, &SearchModel::loads_, generation))
        co_return;
    if (found)
        model->hits_ = std::move(*found);
    else
        model->error_ = failure;
    model->loading_ = false;
    emit model->changed();
}

void SearchModel::setKindFilter(std::optional<Kind> kind)
{
    kindFilter_ = kind;
    selected_ = 0;
    emit changed();
}

// The enum value is the index: two parties and one bill give byKind[0] = 2, byKind[2] = 1 and all
// = 3.
FacetCounts countHits(const QList<Item>& hits)
{
    FacetCounts counts;
    for (const Item& item : hits)
        ++counts.byKind[std::size_t(item.kind)];
    counts.all = int(hits.size());
    return counts;
}

QList<Item> hitsOfKind(const QList<Item>& hits, std::optional<Kind> kind)
{
    if (!kind)
        return hits;
    QList<Item> out;
    std::copy_if(hits.begin(), hits.end(), std::back_inserter(out),
                 [kind](const Item& item) { return item.kind == *kind; });
    return out;
}

QList<Item> SearchModel::filtered() const
{
    return hitsOfKind(hits_, kindFilter_);
}

int SearchModel::countOf(std::optional<Kind> kind) const
{
    return countHits(hits_).of(kind);
}

bool SearchModel::moveSelection(int delta)
{
    const int count = countOf(kindFilter_);
    if (count == 0)
        return false;
    // Stops at both ends without wrapping. With 3 hits and selection 2, a delta of 1 gives 3,
    // clamped to 2: no signal, but still true.
    const int next = std::clamp(selected_ + delta, 0, count - 1);
    if (next != selected_) {
        selected_ = next;
        emit changed();
    }
    return true;
}

std::optional<Item> SearchModel::selectedHit() const
{
    const QList<Item> shown = filtered();
    if (shown.isEmpty())
        return std::nullopt;
    return shown.at(std::clamp(selected_, 0, int(shown.size()) - 1));
}

void SearchModel::recordQuery() const
{
    SearchRecents::instance().record(query_);
}

}  // namespace search
