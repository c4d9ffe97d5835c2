/*
 * Removes members from a JSON object by copying the text of those that stay, without building
 * values. objectWithout walks the top level member by member, and each skip helper takes an index
 * and returns the one just past what it skipped. The helpers check bounds but not grammar, so the
 * result holds only for well-formed input.
 */
#include "state/json_members.h"

#include <algorithm>
#include <cstring>

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipBlanks(std::string_view text, size_t at)
{
    while (at < text.size() && blank(text[at]))
        ++at;
    return at;
}

// `at` is on a string's opening quote; returns the place after its closing one.
size_t skipString(std::string_view text, size_t at)
{
    for (++at; at < text.size();) {
        const void* found = std::memchr(text.data() + at, '"', text.size() - at);
        if (!found)
            return text.size();
        size_t quote = size_t(static_cast<const char*>(found) - text.data());
        // Backslashes pair up, so only an odd run before the quote escapes it: \" continues the
        // search, \\" ends the string.
        size_t backslashes = 0;
        while (quote - backslashes > at && text[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        at = quote + 1;  // an escaped quote
    }
    return text.size();
}

// `at` is on a value's first character; returns the place after its last one.
size_t skipValue(std::string_view text, size_t at)
{
    if (at >= text.size())
        return at;
    if (text[at] == '"')
        return skipString(text, at);
    if (text[at] == '{' || text[at] == '[') {
        int depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            // Strings are jumped whole, so a bracket inside one, as in {"a":"}"}, does not change
            // the depth.
            if (c == '"') {
                at = skipString(text, at);
                continue;
            }
            ++at;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return at;
        }
        return at;
    }
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' && !blank(text[at]))
        ++at;
    return at;
}

}  // namespace

size_t objectWithout(std::string_view text, std::span<const std::string_view> keys, std::string& out)
{
    // text must not view out's own storage, which is overwritten from here on.
    out.clear();
    out.push_back('{');
    size_t kept = 0;
    size_t at = skipBlanks(text, 0);
    if (at < text.size() && text[at] == '{')
        ++at;
    while (true) {
        at = skipBlanks(text, at);
        if (at >= text.size() || text[at] != '"')
            break;  // the closing brace
        const size_t memberStart = at;
        const size_t keyEnd = skipString(text, at);
        // The bytes between the quotes, escapes left undecoded: for "id" at 1, keyEnd is 5 and the
        // length 2.
        const std::string_view key = text.substr(at + 1, keyEnd - at - 2);
        at = skipBlanks(text, keyEnd);
        if (at < text.size() && text[at] == ':')
            ++at;
        at = skipValue(text, skipBlanks(text, at));
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            // Commas follow the count kept instead of being copied, so dropping a first or last
            // member leaves no stray one: {"a":1,"b":2} without a gives {"b":2} and returns 1.
            if (kept++ > 0)
                out.push_back(',');
            out.append(text.substr(memberStart, at - memberStart));
        }
        at = skipBlanks(text, at);
        if (at < text.size() && text[at] == ',')
            ++at;
    }
    out.push_back('}');
    return kept;
}
