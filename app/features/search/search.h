#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class DemoStore;
class QWidget;

// The search area's entry points: what the composition root opens.

// Opens a hit: the kind is a workspace section's slug, the id the record's.
using SearchResultOpener = std::function<void(const QString& kind, const QString& id)>;
using SectionSlugOpener = std::function<void(const QString& slug)>;

// The search section: one box over everything the shop keeps on the service, with the recent
// searches and shortcuts to eight sections while fewer than 2 characters are typed. The box has
// the focus when the screen shows, and the screen is the box's focus proxy (focusing the screen
// focuses the box).
QWidget* globalSearchView(QWidget* parent, std::shared_ptr<DemoStore> store, SearchResultOpener openSearchResult,
                          SectionSlugOpener openSectionSlug);

// The read-only details of a reminder ("reminders") or a defaulter report ("defaulters") as the
// store holds them, in a side sheet; completes when it closes. Any other kind, or an id the store
// does not hold, shows nothing and completes at once.
QCoro::Task<> showSearchResultDetails(QWidget* context, std::shared_ptr<DemoStore> store, QString kind, QString id);

// Empties the recent searches (they hold customers' names and phone numbers).
void clearSearchRecents();
