/*
 * Builds the search screen and ties its widgets to one SearchModel, which holds the query, the
 * hits, the kind filter and the selection. Text typed in the box goes to the model, and the
 * model's changed signal leads back to refresh(), which shows either the results or the idle view.
 * Choices made in those panes return through callbacks set in the constructor. An event filter
 * takes the arrow and Enter keys from the box's editor, so the focus can stay there while the
 * selection moves.
 */
#include "features/search/global_search_view.h"

#include "features/search/search_idle.h"
#include "features/search/search_recents.h"
#include "features/search/search_results.h"
#include "i18n/i18n.h"
#include "ui/app_card.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/clear_button.h"
#include "ui/page_header.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace search {
namespace {

constexpr int kProgressHeight = 3;

}  // namespace

GlobalSearchView::GlobalSearchView(std::shared_ptr<DemoStore> store, SearchResultOpener openSearchResult,
                                   SectionSlugOpener openSectionSlug, QWidget* parent,
                                   std::chrono::milliseconds debounce)
    : QWidget(parent),
      store_(std::move(store)),
      openSearchResult_(std::move(openSearchResult)),
      openSectionSlug_(std::move(openSectionSlug)),
      model_(new SearchModel(debounce, this)),
      progress_(new QProgressBar(this)),
      error_(new Tr(UiText(), AppText::body().withColor(AppColors::danger), this)),
      box_(new AppSearchField),
      results_(new ResultsPane(this)),
      idle_(new IdleView(this))
{
    setObjectName(QStringLiteral("globalSearch"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    progress_->setObjectName(QStringLiteral("searchProgress"));
    progress_->setRange(0, 0);  // indeterminate
    progress_->setTextVisible(false);
    progress_->setFixedHeight(kProgressHeight);
    column->addWidget(progress_);
    error_->setObjectName(QStringLiteral("searchError"));
    error_->setWordWrap(true);
    column->addWidget(error_);

    auto* header = new PageHeader(u"Search", this);
    header->setSubtitle(u"Find customers, suppliers, bills, payments and more in your business.");
    column->addWidget(header);

    auto* boxColumn = new QWidget;
    auto* boxLayout = new QVBoxLayout(boxColumn);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(AppSpacing::s8);
    box_->setObjectName(QStringLiteral("searchBox"));
    box_->setAutofocus(true);
    boxLayout->addWidget(box_);
    auto* keys = new Tr(u"Up / Down to move, Enter to open", AppText::caption(), boxColumn);
    keys->setObjectName(QStringLiteral("searchKeysHint"));
    boxLayout->addWidget(keys);
    column->addWidget(
        new AppCard(boxColumn, QMargins(AppSpacing::s16, AppSpacing::s16, AppSpacing::s16, AppSpacing::s12), this));

    column->addWidget(results_);
    column->addWidget(idle_);
    auto* footer = new Tr(u"Search your Mintora customers, suppliers, bills and products.", AppText::caption(), this);
    footer->setObjectName(QStringLiteral("searchFooter"));
    footer->setAlignment(Qt::AlignHCenter);
    column->addWidget(footer);
    column->addStretch(1);

    // Focusing the screen (the top bar's launcher, Ctrl+K) focuses the box.
    setFocusProxy(box_->editor());
    // Key presses go to the focused editor and not to this widget, so they have to be caught
    // there, before the editor handles them.
    box_->editor()->installEventFilter(this);
    retranslate(this, [this] {
        box_->setHint(u"Search customers, bills, suppliers...");
        box_->clearButton()->setToolTip(trText(QStringLiteral("Clear search")));
        refresh();
    });

    connect(box_, &AppSearchField::changed, model_, &SearchModel::setQuery);
    connect(model_, &SearchModel::changed, this, &GlobalSearchView::refresh);
    results_->facets()->onChoose = [this](std::optional<Kind> kind) { model_->setKindFilter(kind); };
    // The index is checked against the hits as they are at the moment of the call: with three hits
    // shown, index 3 opens nothing. The local list also keeps the item alive while open() runs,
    // even if that replaces the screen.
    results_->list()->onOpen = [this](int index) {
        const QList<Item> shown = model_->filtered();
        if (index >= 0 && index < shown.size())
            open(shown[index]);
    };
    idle_->onRecent = [this](const QString& text) { useRecent(text); };
    idle_->onBrowse = [this](const QString& slug) {
        if (openSectionSlug_)
            openSectionSlug_(slug);
    };
    refresh();
}

// Reads everything anew from the model, so it can run after any change. Only the pane being shown
// is updated; the idle view is told whether something is typed, so that one letter such as "a" is
// told apart from an empty box.
void GlobalSearchView::refresh()
{
    progress_->setVisible(model_->loading());
    error_->setText(UiText(model_->error().value_or(QString())));
    error_->setVisible(model_->error().has_value());
    const bool searching = model_->searching();
    results_->setVisible(searching);
    idle_->setVisible(!searching);
    if (searching)
        results_->present(model_->hits(), model_->kindFilter(), model_->selected(), model_->trimmedQuery());
    else
        idle_->refresh(!model_->trimmedQuery().isEmpty());
}

void GlobalSearchView::open(const Item& hit)
{
    model_->recordQuery();
    // The workspace may replace this screen right away: nothing of it is touched after this.
    if (openSearchResult_)
        openSearchResult_(kindSlug(hit.kind), hit.id);
}

void GlobalSearchView::useRecent(const QString& text)
{
    box_->setText(text);  // the cursor goes to the end
    box_->editor()->setFocus(Qt::OtherFocusReason);
    // Given to the model directly, so the search does not depend on the box reporting a text set
    // by code.
    model_->setQuery(text);
}

// Returning true keeps a key from the editor, false lets the editor handle it. Letters therefore
// still type while Up, Down and Enter act on the hits.
bool GlobalSearchView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_->editor() || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // A held key does not run through the hits; with no hits every key is the box's.
    if (key->isAutoRepeat() || model_->filtered().isEmpty())
        return false;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        model_->moveSelection(key->key() == Qt::Key_Down ? 1 : -1);
        revealSelected();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const std::optional<Item> hit = model_->selectedHit())
            open(*hit);
        // Enter is consumed even when no hit is selected.
        return true;
    default: return false;
    }
}

// Looks upwards for the nearest scroll area whose content holds the list, as the scrolling belongs
// to an ancestor and not to this screen. An invalid row rectangle ends the loop before its first
// step, and without such an ancestor nothing scrolls.
void GlobalSearchView::revealSelected()
{
    ResultList* list = results_->list();
    const QRect row = list->rowRect(model_->selected());
    for (QWidget* up = parentWidget(); up && row.isValid(); up = up->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(up);
        if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(list))
            continue;
        // ensureVisible() expects the content's coordinates, not the list's. The margin of a full
        // row height around the centre leaves half a row free above and below: a 40 pixel row
        // centred at 300 keeps 260 to 340 in view.
        const QPoint centre = list->mapTo(scroll->widget(), row.center());
        scroll->ensureVisible(centre.x(), centre.y(), 0, row.height());
        return;
    }
}

}  // namespace search

QWidget* globalSearchView(QWidget* parent, std::shared_ptr<DemoStore> store, SearchResultOpener openSearchResult,
                          SectionSlugOpener openSectionSlug)
{
    return new search::GlobalSearchView(std::move(store), std::move(openSearchResult), std::move(openSectionSlug),
                                        parent);
}

void clearSearchRecents()
{
    SearchRecents::instance().clear();
}
