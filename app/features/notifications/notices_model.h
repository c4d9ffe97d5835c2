#pragma once

#include "i18n/ui_text.h"
#include "state/app_notice.h"

#include <QList>
#include <QString>

#include <optional>

// Which notices the notifications page shows and where a notice leads; no widgets here.
namespace notices {

enum class ReadFilter { all, unread };

struct Filter {
    ReadFilter read = ReadFilter::all;
    std::optional<NoticeType> type;
    QString query;  // as typed
};

// Every type, in the order the page offers them.
inline constexpr NoticeType kTypes[] = {NoticeType::paymentReceived, NoticeType::paymentDue,   NoticeType::reminder,
                                        NoticeType::defaulter,       NoticeType::weeklyReport, NoticeType::system};

// Whether the notice passes all three filters; the query is matched, without regard to case and
// surrounding blanks, against the title and the body joined by one blank.
bool shown(const AppNotice& notice, const Filter& filter);
QList<AppNotice> shownNotices(const QList<AppNotice>& notices, const Filter& filter);
// A query of blanks alone is no filter.
bool active(const Filter& filter);

// The record a notice opens: a section slug and the record's id.
struct Link {
    QString slug;
    QString id;
    bool operator==(const Link&) const = default;
};
// The first id set of defaulter, customer, bill and supplier; none without any.
std::optional<Link> linkOf(const AppNotice& notice);

// "5 total, 2 unread", or "You are all caught up" without notices; translated.
QString headerSubtitle(int total, int unread);
// "1 unread notification", "2 unread notifications"; translated.
UiText unreadBanner(int unread);

}  // namespace notices
