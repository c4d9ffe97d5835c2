/*
 * A generation number remembered from the last refresh tells content changes from the store's
 * other signals. A change met while the page is hidden only sets a flag, which the event filter
 * redeems on the next Show event.
 */
#include "features/common/shown_refresh.h"

#include "state/demo_store.h"

#include <QEvent>
#include <QWidget>

ShownRefresh::ShownRefresh(QWidget* page, std::shared_ptr<DemoStore> store, std::function<void()> refresh)
    : QObject(page), page_(page), store_(std::move(store)), refresh_(std::move(refresh))
{
    shownGeneration_ = store_->contentGeneration();  // the page builds itself from the content as it is
    page_->installEventFilter(this);
    connect(store_.get(), &DemoStore::changed, this, &ShownRefresh::storeChanged);
}

void ShownRefresh::storeChanged()
{
    if (shownGeneration_ == store_->contentGeneration())
        return;
    if (page_->isVisible())
        run();
    else
        pending_ = true;
}

void ShownRefresh::run()
{
    // Both fields are settled before the callback runs, so a change signalled from inside it is
    // compared with the content now being shown.
    pending_ = false;
    shownGeneration_ = store_->contentGeneration();
    refresh_();
}

bool ShownRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == page_ && event->type() == QEvent::Show && pending_)
        run();
    return QObject::eventFilter(watched, event);
}
