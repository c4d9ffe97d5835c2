#pragma once

#include "api/api_client.h"
#include "i18n/ui_text.h"
#include "state/records.h"
#include "ui/tokens/badge_tone.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The registry search without widgets: what each mode asks, how its field is checked and how an
// answer becomes records.
namespace defaulters {

// Name searches the shop's own reports; phone and Aadhaar check the registry every shop shares.
enum class SearchMode { name, phone, aadhaar };

inline bool isCheckMode(SearchMode mode)
{
    return mode != SearchMode::name;
}

// The field's message for a text, none when it may be searched.
std::optional<UiText> searchFieldError(SearchMode mode, const QString& text);

// The text with every character that is not a decimal digit removed.
QString digitsOf(const QString& text);

// One request per search: the path, its query and the data key of the list it answers.
struct SearchRequest {
    QString path;
    ApiQuery query;
    QString listKey;
};

SearchRequest searchRequest(SearchMode mode, const QString& text);

// One record per item of the answer's list (absent counts as empty). An item that is not an
// object, or a "dueAmount" or "daysOverdue" present but not a number, fails the whole answer
// (json::FormatError).
QList<DefaulterPtr> readSearchResults(const QJsonValue& data, const QString& listKey);

// The name a result shows: its "customerName", else the name of the shop's party of its party
// id (both as they are), else the text "Unknown customer".
UiText resultCustomerName(const DemoDefaulter& result, const PartyPtr& party);

// The search's own tones of a severity and of a status.
BadgeTone searchSeverityTone(const QString& severity);
BadgeTone searchStatusTone(const QString& status);

}  // namespace defaulters
