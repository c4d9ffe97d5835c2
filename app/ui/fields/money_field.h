#pragma once

#include "i18n/ui_text.h"

#include <QString>

#include <optional>

// What an amount field refuses beyond its own checks, as the service would refuse it: more than
// two decimals, or more than the largest amount. None for a text that is fine and for one that is
// no number at all (each field words that itself).
struct MoneyFieldRefusal {
    QString key;  // English, translated where it is shown
    QString arg;  // fills %1 of the key, when it has one

    // The key with its argument filled in as data.
    UiText text() const;
};
std::optional<MoneyFieldRefusal> moneyFieldRefusal(const QString& text);
// The refusal as a field's message.
std::optional<UiText> moneyFieldError(const QString& text);
