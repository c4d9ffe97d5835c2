// The help page's rules without widgets: FAQ texts by language, the FAQ search, the attachment
// labels and which attachment links may be opened, and the attach limits.
#include "features/help/faq_model.h"
#include "features/help/ticket_model.h"

#include "core/state_error.h"
#include "support/shown_text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using help::Faq;

// Builds a text given by language code, such as {"en": "Q1", "mr": "प्र1"}. Texts are decoded as
// UTF-8 because they hold Devanagari. A code given twice would keep its last text, as
// QJsonObject::insert replaces.
QJsonObject texts(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    QJsonObject object;
    for (const auto& [code, text] : entries)
        object.insert(QLatin1String(code), QString::fromUtf8(text));
    return object;
}

// The chosen language is tried first, then "en", and then the text is empty; no other language is
// ever borrowed, so a Hindi-only text gives "" for "mr". A null entry counts as missing, and a
// value that isn't an object is the same text in every language, with 42 becoming "42".
TEST(FaqText, ResolvesToTheLanguageThenEnglishThenEmpty)
{
    struct Case {
        QJsonValue value;
        const char* code;
        const char* expected;
    };
    const QJsonObject both = texts({{"en", "How do I add a customer?"}, {"hi", "ग्राहक कैसे जोड़ें?"}});
    const Case cases[] = {
        {both, "hi", "ग्राहक कैसे जोड़ें?"},
        {both, "mr", "How do I add a customer?"},  // no Marathi: English
        {both, "en", "How do I add a customer?"},
        {texts({{"hi", "केवल हिंदी"}}), "mr", ""},  // neither Marathi nor English
        {QJsonObject{{"mr", QJsonValue::Null}, {"en", "Fallback"}}, "mr", "Fallback"},
        {QStringLiteral("Plain question"), "hi", "Plain question"},
        {QStringLiteral("Plain question"), "mr", "Plain question"},
        {42, "en", "42"},
        {QJsonValue::Undefined, "en", ""},
        {QJsonValue::Null, "hi", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(help::faqText(c.value, QLatin1String(c.code)), QString::fromUtf8(c.expected)) << c.code;
}

// A missing list and a wrong one are kept apart: no "faqs" key means no FAQs, while a string or an
// object under that key throws StateError.
TEST(ParseFaqs, ReadsTheServiceOrderAndRefusesANonList)
{
    // Mixes the shapes one answer may hold: a question by language beside a plain answer, and an
    // entry with no answer at all. In Marathi these become "प्र1" with "A1", and "Q2" with an
    // empty answer.
    const QJsonObject answer{
        {"faqs",
         QJsonArray{QJsonObject{{"question", texts({{"en", "Q1"}, {"mr", "प्र1"}})}, {"answer", "A1"}},
                    QJsonObject{{"question", "Q2"}}}}};
    EXPECT_EQ(help::parseFaqs(answer, QStringLiteral("mr")), (QList<Faq>{{"प्र1", "A1"}, {"Q2", ""}}));
    EXPECT_TRUE(help::parseFaqs(QJsonObject{}, QStringLiteral("en")).isEmpty()) << "missing faqs: none";
    EXPECT_THROW(help::parseFaqs(QJsonObject{{"faqs", "none"}}, QStringLiteral("en")), StateError);
    EXPECT_THROW(help::parseFaqs(QJsonObject{{"faqs", QJsonObject{}}}, QStringLiteral("en")), StateError);
}

// A search keeps the order of the list and returns whole entries, whether the question or the
// answer matched.
TEST(MatchingFaqs, SearchesQuestionAndAnswerTrimmedInAnyCase)
{
    const QList<Faq> faqs{
        {"How do I create a bill?", "Turn on gst in Settings first."},
        {"What is GST?", "A tax."},
        {"Is my data safe?", "Yes, and Gst numbers stay private."},
        {"How do I add a customer?", "Open Customers."},
    };
    // " GST " is trimmed and matched in any case: faqs[0] has "gst" in its answer, faqs[1] "GST"
    // in its question and faqs[2] "Gst" in its answer. faqs[3] has it in neither.
    EXPECT_EQ(help::matchingFaqs(faqs, QStringLiteral(" GST ")), (QList<Faq>{faqs[0], faqs[1], faqs[2]}));
    // Blanks alone trim to nothing, which counts as no search and gives back the full list.
    EXPECT_EQ(help::matchingFaqs(faqs, QStringLiteral("  ")), faqs);
    EXPECT_EQ(help::matchingFaqs(faqs, QStringLiteral("CUSTOMER")), (QList<Faq>{faqs[3]}));
    EXPECT_TRUE(help::matchingFaqs(faqs, QStringLiteral("refund")).isEmpty());
}

// The query, the fragment and a trailing slash don't count, and percent signs are decoded:
// "my%20bill.pdf" reads "my bill.pdf", and ".../uploads/" gives "uploads". A link with no path
// left, or one that doesn't parse, falls back to the general text.
TEST(Attachments, LabelIsTheLastPathSegmentOrAttachment)
{
    // A file's name is data, shown as it is even when it reads like a text; "Attachment" is a text.
    const UiText attachment(u"Attachment");
    const std::pair<const char*, UiText> cases[] = {
        {"https://files.example.com/uploads/shot.png", UiText::asIs(QStringLiteral("shot.png"))},
        {"https://files.example.com/uploads/shot.png?size=2#top", UiText::asIs(QStringLiteral("shot.png"))},
        {"https://files.example.com/uploads/my%20bill.pdf", UiText::asIs(QStringLiteral("my bill.pdf"))},
        {"https://files.example.com/uploads/", UiText::asIs(QStringLiteral("uploads"))},
        {"https://files.example.com/uploads/Attachment", UiText::asIs(QStringLiteral("Attachment"))},
        {"https://files.example.com", attachment},
        {"https://files.example.com/", attachment},
        {"http://[::1", attachment},  // does not parse
        {"", attachment},
    };
    for (const auto& [url, label] : cases)
        EXPECT_EQ(help::attachmentLabel(QString::fromUtf8(url)), label) << url;
}

TEST(Attachments, OnlyWebLinksWithAHostMayBeOpened)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://files.example.com/a.png", true},
        {"HTTP://127.0.0.1:8787/files/a.pdf", true},
        {"file:///etc/passwd", false},
        {"file://server/share/a.png", false},
        {"mailto:support@example.com", false},
        {"tel:+911234567890", false},
        {"whatsapp://send?text=hi", false},
        {"mintora-helper://run", false},
        {"https:///no-host.png", false},
        {"/files/a.png", false},
        {"", false},
    };
    for (const auto& [url, openable] : cases)
        EXPECT_EQ(help::attachmentOpenable(QString::fromUtf8(url)), openable) << url;
}

TEST(Attachments, ChosenFilesKeepToThreeAndFiveMegabytes)
{
    // Only the size differs between these files; the last field stays empty, so the check has to
    // go by the size stated for the file.
    auto file = [](qint64 size) { return platform::PickedFile{QStringLiteral("f.png"), size, {}}; };
    struct Case {
        // How many files the form already holds; the new choice is added to this before the count
        // is judged.
        int attached;
        QList<platform::PickedFile> chosen;
        std::optional<QString> error;
    };
    // The count is the sum: 2 attached and 1 chosen make 3 and pass, 2 and 2 make 4 and are
    // refused. The size limit is 5 × 1024 × 1024 = 5,242,880 bytes, which itself passes, while one
    // byte more in any chosen file refuses the choice.
    const Case cases[] = {
        {0, {file(1), file(2), file(3)}, std::nullopt},
        {2, {file(1)}, std::nullopt},
        {2, {file(1), file(2)}, QStringLiteral("Attach up to 3 files.")},
        {0, {file(1), file(2), file(3), file(4)}, QStringLiteral("Attach up to 3 files.")},
        {0, {file(5'242'880)}, std::nullopt},
        {1, {file(10), file(5'242'881)}, QStringLiteral("Each attachment must be up to 5 MB.")},
        {2, {file(6'000'000), file(1)}, QStringLiteral("Attach up to 3 files.")},  // the count is told first
    };
    // An accepted choice gives no error at all, not an empty message, hence the optional on both
    // sides of the comparison.
    for (const Case& c : cases)
        EXPECT_EQ(testing_support::shown(help::chosenFilesError(c.attached, c.chosen)), c.error)
            << c.attached << " + " << c.chosen.size();
}

}  // namespace
