/*
 * Holds one process-wide mark for readsAside(); overrides swap it and restore it, so they must end
 * in reverse order.
 */
#include "core/large_shop.h"

#include <utility>

namespace large_shop {
namespace {

qsizetype readsAsideFrom = 5000;

}  // namespace

bool readsAside(qsizetype entries)
{
    return entries >= readsAsideFrom;
}

ReadsAsideFrom::ReadsAsideFrom(qsizetype entries) : previous_(std::exchange(readsAsideFrom, entries)) {}

ReadsAsideFrom::~ReadsAsideFrom()
{
    readsAsideFrom = previous_;
}

}  // namespace large_shop
