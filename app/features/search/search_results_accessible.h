#pragma once

namespace search {
class ResultList;
}

// The search results as assistive technology reads them: a list whose items are the results
// (title and subtitle), the current one selected, while the keyboard stays in the search box.
namespace search_accessibility {

void install();
// The results were replaced: the list's items are read again.
void hitsChanged(search::ResultList* list);
// Up or Down moved the current result.
void currentChanged(search::ResultList* list);

}  // namespace search_accessibility
