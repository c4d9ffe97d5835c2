#pragma once

#include "i18n/ui_text.h"

#include <QDateTime>

// The short relative dates of ui/tokens/format.h as texts shown in the user's language: the one
// place a screen gets "Today", "In 3 days" or "5m ago" from. The English is dueLabel's and
// timeAgo's, word for word.

// "Today", "Tomorrow", "In 3 days", "1 day overdue", "5 days overdue"; "-" for no time.
UiText dueText(const QDateTime& due);
// "Just now", "5m ago", "3h ago", "12d ago", then the plain date; "-" for no time.
UiText timeAgoText(const QDateTime& time);
