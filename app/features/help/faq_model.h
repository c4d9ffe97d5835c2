#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

namespace help {

// One question and its answer, already in one language.
struct Faq {
    QString question;
    QString answer;

    bool operator==(const Faq&) const = default;
};

// A question or answer of the service in the language `code`: a plain value as text, an object
// by its entry for `code`, else for "en", else empty.
QString faqText(const QJsonValue& value, const QString& code);

// The FAQs of a GET /faq answer in the language `code`, in the service's order. A missing "faqs"
// is an empty list; any other non-list fails with StateError.
QList<Faq> parseFaqs(const QJsonValue& data, const QString& code);

// The FAQs a search text shows: all for a blank text, else those whose question or answer holds
// the trimmed text in any letter case, in their order.
QList<Faq> matchingFaqs(const QList<Faq>& faqs, const QString& search);

}  // namespace help
