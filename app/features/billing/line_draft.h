#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace billing {

// A message of the editor's checks: English with %1 for its one value; shown translated.
struct Message {
    QString text;
    QString arg{};

    QString english() const { return arg.isEmpty() ? text : text.arg(arg); }
    QString shown() const;
    // Translated where it is shown; the value is data.
    UiText uiText() const;
    bool operator==(const Message&) const = default;
};

// What a field shows for a check's result: the message as a text, or none.
std::optional<UiText> shownMessage(const std::optional<Message>& message);

// A decimal number as typed: optional sign, digits with at most one point. Too many digits for
// a double give an infinite value (a check calls that "Invalid"); anything else gives none.
std::optional<double> parseDecimal(const QString& text);

// A quantity or rate as a field shows it: a whole number without decimals (2, 150), any other in
// its shortest plain decimal form (2.5, 0.125).
QString formatQuantity(double value);

// The number checks of the line fields, in this order: not a number or infinite "Invalid"; not
// above 0 with `positive` "> 0"; below 0 "Invalid"; above `max` "Too high".
std::optional<Message> numberCheck(const QString& text, bool positive = false,
                                   std::optional<double> max = std::nullopt);

// One editable item line. `key` identifies its editors on the page for the line's whole life,
// so removing another line never moves focus or text between rows.
struct LineDraft {
    int key = 0;
    QString name;
    QString qtyText;
    QString rateText;
    QString discountText;
    double gstRate = 0;
    ProductPtr product;  // picked from the catalogue in this editor
    std::optional<QString> productId;
    QString unit = QStringLiteral("unit");
    QString description;

    // A line as a loaded document or "Add item" starts it: the rate and discount fields stay
    // empty at 0.
    static LineDraft make(int key, const QString& name = {}, double qty = 1, double rate = 0, double discount = 0,
                          double gst = 0, std::optional<QString> productId = std::nullopt,
                          const QString& unit = QStringLiteral("unit"), const QString& description = {});

    // The fields read as numbers; 0 when a field is not a number.
    double qty() const;
    double rate() const;
    double discount() const;
    // A blank line (name empty after trimming) takes no part in totals, saving or counting.
    bool isBlank() const;
    BillLine toLine() const;

    // The checks run at saving (none for a blank line).
    std::optional<Message> qtyError() const;
    std::optional<Message> rateError() const;
    std::optional<Message> discountError() const;
    bool valid() const;
};

}  // namespace billing
