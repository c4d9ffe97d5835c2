#include "state/read_aside.h"

#include "core/large_shop.h"
#include "state/demo_store.h"

ReadAside::ReadAside(std::shared_ptr<const DemoStore> store, QString what, QObject* parent)
    : QObject(parent), store_(std::move(store)), what_(std::move(what))
{}

bool ReadAside::readsAside() const
{
    return large_shop::readsAside(store_->entries().size());
}

quint64 ReadAside::content() const
{
    return store_->contentGeneration();
}

bool ReadAside::fresh(quint64 ask, quint64 content) const
{
    // A content changed since with no read asked of it: the screen is out of sight, and reads the
    // new content when it shows again.
    return ask == asked_ && store_->contentGeneration() == content;
}
