#pragma once

#include <QDateTime>
#include <QString>

#include <string_view>

// Values that recur across the records of list pages (party references, modes, short remarks,
// dates), one copy per thread for all of them. Tables of the page reader's thread: what they
// hand out is an ordinary shared Qt value, safe to read and change on any thread.
namespace shared_values {

// The text of these UTF-8 bytes; a short one (up to 31 bytes) is shared.
QString text(std::string_view utf8);

// Starts bringing what text(utf8) reads into the cache, for a call a little later: in two steps,
// the first (`tableOnly`) some time before the second.
void warmText(std::string_view utf8, bool tableOnly);

// json::dateFromUtf8 of the text, shared while the zone setting (TZ) stays the one it was read
// under; that setting is compared once per page.
QDateTime date(std::string_view written);

// Called before a page's records are read.
void startPage();

}  // namespace shared_values
