/*
 * Presents the one painted list widget to assistive technology as a list with a child interface
 * per hit. The list's interface makes a child when it is asked for, registers it with QAccessible
 * and remembers its id by position; the child keeps only the list and that position, and reads its
 * text, place and state from the widget on each call. When the hits are replaced, the remembered
 * children are dropped before the change is announced, and the current result is announced last.
 */
#include "features/search/search_results_accessible.h"

#include "features/search/search_results.h"
#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace search_accessibility {

namespace {

using search::ResultList;

// One result, painted by the list: read from the list each time, by its title, kind and value.
class ResultItemAccessible final : public QAccessibleInterface {
public:
    ResultItemAccessible(ResultList* list, int index) : list_(list), index_(index) {}

    // Only the upper bound is checked, because child() refuses negative positions before it makes
    // an item. An item for position 5 turns invalid as soon as the list holds 3 hits, or when the
    // list is destroyed and the pointer becomes null.
    bool isValid() const override { return list_ && index_ < list_->hitCount(); }
    // A painted row has no QObject of its own, so Qt cannot look up its interface by object. That
    // is why child() registers it and keeps an id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return list_->spokenName(index_);
        if (t == QAccessible::Description)
            return list_->subtitle(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // rowRect() is in the list's own coordinates while accessibility wants screen coordinates.
        // Moving the top left corner is enough, as the size stays the same.
        const QRect row = list_->rowRect(index_);
        return QRect(list_->mapToGlobal(row.topLeft()), row.size());
    }

    // An invalid item still answers, as invisible and not selected. For a valid one, active
    // follows selected, since the rows never take the keyboard focus.
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        if (!isValid()) {
            s.invisible = true;
            return s;
        }
        s.selected = list_->selectedIndex() == index_;
        s.active = s.selected;
        if (!list_->isVisible())
            s.invisible = true;
        return s;
    }

private:
    QPointer<ResultList> list_;
    int index_;
};

// The list of results: its items, and the current one.
class ResultListAccessible final : public QAccessibleWidget {
public:
    explicit ResultListAccessible(ResultList* list) : QAccessibleWidget(list, QAccessible::List) {}
    // QAccessible owns the registered children, so they are deleted through it here. This uses
    // only the ids and does not touch the widget.
    ~ResultListAccessible() override { forgetItems(); }

    int childCount() const override { return list()->hitCount(); }
    // With 3 hits, positions 0 to 2 give an item and 3 gives null. A position asked for twice
    // gives the same interface, which indexOfChild() relies on when it compares pointers.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= list()->hitCount())
            return nullptr;
        if (const auto it = items_.constFind(index); it != items_.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto* item = new ResultItemAccessible(list(), index);
        items_.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = items_.constBegin(); it != items_.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point arrives in screen coordinates. Over a header there is no index, so no child is
        // returned.
        const std::optional<int> index = list()->indexAt(list()->mapFromGlobal(QPoint(x, y)));
        return index ? child(*index) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        // Named by how many results it holds, as the page shows the count.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return search::resultCountText(list()->hitCount());
        return QAccessibleWidget::text(t);
    }

    void forgetItems()
    {
        for (QAccessible::Id id : std::as_const(items_))
            QAccessible::deleteAccessibleInterface(id);
        items_.clear();
    }

private:
    ResultList* list() const { return static_cast<ResultList*>(widget()); }

    // Mutable because child() is const in Qt's interface yet fills this on first use.
    mutable QHash<int, QAccessible::Id> items_;
};

QAccessibleInterface* make(QWidget* widget)
{
    // The cast is unchecked: it holds because install() registers this maker under the class name
    // of ResultList alone.
    return new ResultListAccessible(static_cast<ResultList*>(widget));
}

ResultListAccessible* existing(ResultList* list)
{
    // Gives null when the widget has no interface or one of another type, so the caller must test
    // the result.
    return dynamic_cast<ResultListAccessible*>(QAccessible::queryAccessibleInterface(list));
}

}  // namespace

void install()
{
    // A static local is initialised once, so repeated calls to install() register the maker a
    // single time.
    static const bool installed = [] {
        accessibility::registerMaker("search::ResultList", make);
        return true;
    }();
    Q_UNUSED(installed);
}

// Children are forgotten before the reorder event, so a client that answers the event by asking
// for children gets new ones. The current result follows, since its position may now mean another
// hit.
void hitsChanged(search::ResultList* list)
{
    if (!QAccessible::isActive())
        return;
    if (ResultListAccessible* iface = existing(list))
        iface->forgetItems();
    QAccessibleEvent reorder(list, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    currentChanged(list);
}

void currentChanged(search::ResultList* list)
{
    if (!QAccessible::isActive())
        return;
    // An empty list has no valid position, so nothing is announced for it.
    const int current = list->selectedIndex();
    if (current < 0 || current >= list->hitCount())
        return;
    // The focus stays in the search box: the list says which result is current.
    QAccessibleEvent selection(list, QAccessible::Selection);
    // The event carries the same zero-based position that child() takes, so a client can get from
    // the event to the item.
    selection.setChild(current);
    QAccessible::updateAccessibility(&selection);
    QAccessibleEvent descendant(list, QAccessible::ActiveDescendantChanged);
    descendant.setChild(current);
    QAccessible::updateAccessibility(&descendant);
}

}  // namespace search_accessibility
