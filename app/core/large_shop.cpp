#include "core/large_shop.h"

namespace large_shop {
namespace {

constexpr qsizetype kReadsAsideFrom = 5000;
qsizetype readsAsideFrom = kReadsAsideFrom;

}  // namespace

bool readsAside(qsizetype entries)
{
    return entries >= readsAsideFrom;
}

ReadsAsideFrom::ReadsAsideFrom(qsizetype entries)
{
    readsAsideFrom = entries;
}

ReadsAsideFrom::~ReadsAsideFrom()
{
    readsAsideFrom = kReadsAsideFrom;
}

}  // namespace large_shop
