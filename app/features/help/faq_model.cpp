/*
 * Turns the service's FAQ answer into questions and answers in one language and filters them by a
 * search text.
 */
#include "features/help/faq_model.h"

#include "state/json_text.h"
#include "state/support_ticket.h"

#include <QJsonObject>

namespace help {

QString faqText(const QJsonValue& value, const QString& code)
{
    if (!value.isObject())
        return json_text::textOr(value);
    const QJsonObject texts = value.toObject();
    // With the code "hi", an object that holds only "en" misses here and falls through to the
    // English text.
    if (const auto current = json_text::text(texts.value(code)))
        return *current;
    return json_text::textOr(texts.value(QLatin1String("en")));
}

QList<Faq> parseFaqs(const QJsonValue& data, const QString& code)
{
    QList<Faq> faqs;
    // The same rule as a ticket's lists: missing is empty, anything but a list is refused.
    for (const QJsonValue& entry : ticketList(data.toObject(), "faqs")) {
        const QJsonObject faq = entry.toObject();
        faqs.append(
            {faqText(faq.value(QLatin1String("question")), code), faqText(faq.value(QLatin1String("answer")), code)});
    }
    return faqs;
}

QList<Faq> matchingFaqs(const QList<Faq>& faqs, const QString& search)
{
    // The query is matched as one piece: " refund " finds "Refunds", but "late refund" does not
    // find "refund is late".
    const QString query = search.trimmed();
    if (query.isEmpty())
        return faqs;
    QList<Faq> shown;
    for (const Faq& faq : faqs) {
        if (faq.question.contains(query, Qt::CaseInsensitive) || faq.answer.contains(query, Qt::CaseInsensitive))
            shown.append(faq);
    }
    return shown;
}

}  // namespace help
