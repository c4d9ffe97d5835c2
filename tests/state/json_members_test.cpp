/*
 * Checks objectWithout, which copies a JSON object's text without the named top-level members and
 * returns how many members it kept. Each case compares the output byte for byte, then has Qt parse
 * it to confirm that it is still valid JSON with that many members.
 */
#include "state/json_members.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(JsonMembers, AnObjectWithoutSomeMembersKeepsTheOthersAsWritten)
{
    constexpr std::string_view keys[] = {"party", "remark"};
    struct Case {
        const char* name;
        const char* text;
        const char* kept;
    };
    const Case cases[] = {
        {"first, middle and last", R"({"party":{"a":1},"_id":"t1","remark":"x","n":2.50})", R"({"_id":"t1","n":2.50})"},
        {"last", R"({"_id":"t1","remark":"x"})", R"({"_id":"t1"})"},
        {"blanks around everything", " {\n \"_id\" : \"t1\" ,\r\n\t\"remark\" : \"x\" , \"b\" : [ 1 , { } ] \n} ",
         R"({"_id" : "t1","b" : [ 1 , { } ]})"},
        {"quotes, braces and backslashes in texts",
         R"({"remark":"a \"}\" b\\","q":"\\\"{[","party":["x\"]"],"z":"\\"})", R"({"q":"\\\"{[","z":"\\"})"},
        {"the keys nested deeper stay", R"({"o":{"party":1,"remark":[{"party":2}]},"remark":null})",
         R"({"o":{"party":1,"remark":[{"party":2}]}})"},
        {"literals", R"({"t":true,"remark":false,"f":null,"e":-1.5e-3})", R"({"t":true,"f":null,"e":-1.5e-3})"},
        {"a key written with an escape is another key", R"({"rem\u0061rk":1,"remark":2})", R"({"rem\u0061rk":1})"},
        {"nothing else", R"({"party":{},"remark":""})", "{}"},
        {"empty", "{}", "{}"},
    };
    // One buffer serves all the cases, so each call has to replace what the last one left.
    std::string out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t kept = objectWithout(c.text, keys, out);
        EXPECT_EQ(out, c.kept);
        // Qt gives an empty object for text it cannot parse, so broken output shows as a wrong
        // count.
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
        EXPECT_EQ(size_t(object.size()), kept);
    }
}

}  // namespace
