#include "ui/choice_chips.h"

// Must not compile: the chips' field label is a text by type, never a bare QString they look up.
ChoiceChips<int>* probe(const QString& fieldName)
{
    return new ChoiceChips<int>(
        fieldName, {1}, 1, [](const int&) { return UiText(u"One"); }, [](int) {});
}
