#include "ui/empty_state.h"

// Must not compile: an empty state's title is a text or data by type, never a bare QString.
EmptyState* probe(const QString& query)
{
    return new EmptyState(query, AppIcon("search"));
}
