#pragma once

#include "features/search/search_answer.h"
#include "features/search/search_model.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class EmptyState;
class QLabel;

namespace search {

// The hits of the chosen facet, grouped by kind: a header per kind (its icon, its label in upper
// case, its count), then one row per hit (the kind's icon in a bubble, the title with the query
// highlighted, the subtitle, the group badge, the value, a chevron). One widget paints every row,
// so a full answer costs what a handful of widgets cost. Titles and subtitles are drawn as the
// plain text they are.
class ResultList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 36;
    static constexpr int kRowHeight = 60;

    explicit ResultList(QWidget* parent = nullptr);
    ~ResultList() override;

    // The hits in the order they are counted by the selection (grouped by kind already).
    void setHits(QList<Item> hits, int selected, QString query);
    void setSelected(int selected);

    int hitCount() const { return int(hits_.size()); }
    // The row of the hit at this position of the list; empty when there is none.
    QRect rowRect(int index) const;
    // The position of the hit under `point`; none over a header or outside the rows.
    std::optional<int> indexAt(const QPoint& point) const;
    // The title as the row draws it (a missing title is its kind's label, translated).
    QString shownTitle(int index) const;
    QString subtitle(int index) const { return index >= 0 && index < hits_.size() ? hits_[index].subtitle : QString(); }
    // The group badge ("TRANSACTIONS", "ESTIMATES") and the value (an amount or a status) as the row
    // draws them; none when the hit has no value.
    QString shownGroup(int index) const;
    std::optional<QString> shownValue(int index) const;
    // What tells the row apart when read: its title, kind and value as shown.
    QString spokenName(int index) const;
    int selectedIndex() const { return selected_; }

    std::function<void(int index)> onOpen;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Fonts;
    struct Line {
        bool header = false;
        Kind kind = Kind::parties;
        int index = -1;  // a hit's position; -1 for a header
        int count = 0;  // a header's count
        int top = 0;
    };

    void layoutLines();
    void paintHeader(QPainter& painter, const Line& line) const;
    void paintRow(QPainter& painter, const Line& line) const;
    void setHovered(std::optional<int> index);

    std::unique_ptr<Fonts> fonts_;
    QList<Item> hits_;
    QList<Line> lines_;
    int selected_ = 0;
    QString query_;
    int height_ = 0;
    std::optional<int> hovered_;
    std::optional<int> pressed_;
};

// The facet column: "All results", then the seven kinds, each with its icon and count; the chosen
// one highlighted, a zero count dimmed.
class FacetColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;

    explicit FacetColumn(QWidget* parent = nullptr);

    void setCounts(const FacetCounts& counts, std::optional<Kind> chosen);
    // The entry of a facet (named "searchFacet.all", "searchFacet.parties", ...).
    QWidget* entry(std::optional<Kind> kind) const;
    // As shown: the count of a facet, and the chosen one.
    int count(std::optional<Kind> kind) const { return counts_.of(kind); }
    std::optional<Kind> chosen() const { return chosen_; }

    std::function<void(std::optional<Kind>)> onChoose;

private:
    QList<QWidget*> entries_;
    FacetCounts counts_;
    std::optional<Kind> chosen_;
};

// Right of the facets: the count line and the list, or "No results found" when the facet has
// no hits.
class ResultsPane : public QWidget {
    Q_OBJECT
public:
    explicit ResultsPane(QWidget* parent = nullptr);

    // Shows the hits of `filter` out of `hits`; `query` is the trimmed text.
    void present(const QList<Item>& hits, std::optional<Kind> filter, int selected, const QString& query);
    void setSelected(int selected);

    FacetColumn* facets() const { return facets_; }
    ResultList* list() const { return list_; }
    QLabel* countLine() const { return count_; }
    EmptyState* empty() const { return empty_; }

private:
    FacetColumn* facets_;
    QWidget* card_;
    QLabel* count_;
    ResultList* list_;
    EmptyState* empty_;
};

// "Nothing in payments matches "ab". Try All results.", or the message without a facet.
QString noResultsMessage(std::optional<Kind> filter, const QString& query);
// "1 result", "12 results".
QString resultCountText(int count);

}  // namespace search
