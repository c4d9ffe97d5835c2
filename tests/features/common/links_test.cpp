// The links that leave the application: the UPI payment link and the share dialog's WhatsApp and
// mail links, as exact encoded texts.
#include "features/common/link_encoding.h"
#include "features/common/share_links.h"
#include "features/common/upi_qr.h"
#include "platform/url_launcher.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Holds the link builders to exact encoded strings, so a change in a single percent escape fails a
// comparison. The UPI builder runs over a table of inputs; the share builders run over one message
// that mixes a line break, a comma, the rupee sign, Devanagari, parentheses and an exclamation
// mark. The share links then go through QUrl and the launcher's filter. The last two tests share
// the message, and its encoded form is written out in the first of them, so a new text needs new
// expected links.
const QString kMessage = QStringLiteral("Hi Ravi,\nPaid ₹1,500 to राम (cash)!");

TEST(UpiLink, WritesEachKeyUnderItsConditionAndEncodesEveryValue)
{
    struct Case {
        const char* what;
        QString upiId;
        QString payee;
        double amount;
        // Absent and empty mean the same and leave out tn. Three blanks count as a party: they
        // follow the blank after "from", which gives four %20 in a row.
        std::optional<QString> party;
        const char* expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString shop = QStringLiteral("cornerstores@okbank");
    const QString name = QStringLiteral("Corner Stores");
    // Each row gives the whole link, so the order of the keys is held too: pa, pn, am, cu, tn. The
    // am key needs a finite amount that is above zero once rounded to paise: 0.004 rounds to 0.00
    // and drops it, 0.5 gives am=0.50.
    const Case cases[] = {
        {"an amount and a party", shop, name, 250, QStringLiteral("City Mart"),
         "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&am=250.00&cu=INR&tn=Payment%20from%20City%20Mart"},
        {"amount 0, no party", shop, name, 0, std::nullopt,
         "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&cu=INR"},
        {"a negative amount", shop, name, -1, std::nullopt,
         "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&cu=INR"},
        {"not a number", shop, name, nan, std::nullopt, "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&cu=INR"},
        {"infinity", shop, name, inf, std::nullopt, "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&cu=INR"},
        {"half a rupee", shop, name, 0.5, std::nullopt,
         "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&am=0.50&cu=INR"},
        {"rounded to paise", shop, name, 1234.567, std::nullopt,
         "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&am=1234.57&cu=INR"},
        // 0.25 × 12.34: the link asks for the paise the bill's Total shows.
        {"an exact half paisa", shop, name, 3.085, std::nullopt,
         "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&am=3.09&cu=INR"},
        {"less than a paisa", shop, name, 0.004, std::nullopt,
         "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&cu=INR"},
        {"a party of blanks is a party", shop, name, 0, QStringLiteral("   "),
         "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&cu=INR&tn=Payment%20from%20%20%20%20"},
        {"an empty party is none", shop, name, 0, QString(),
         "upi://pay?pa=cornerstores%40okbank&pn=Corner%20Stores&cu=INR"},
        {"an empty payee", shop, QString(), 10, std::nullopt, "upi://pay?pa=cornerstores%40okbank&pn=&am=10.00&cu=INR"},
        {"& and = cannot break the link", QStringLiteral("a&b=c@x"), QStringLiteral("R&D=1"), 0,
         QStringLiteral("x&am=1"), "upi://pay?pa=a%26b%3Dc%40x&pn=R%26D%3D1&cu=INR&tn=Payment%20from%20x%26am%3D1"},
        {"Devanagari as UTF-8 bytes", shop, QStringLiteral("राम"), 0, std::nullopt,
         "upi://pay?pa=cornerstores%40okbank&pn=%E0%A4%B0%E0%A4%BE%E0%A4%AE&cu=INR"},
        {"kept marks", QStringLiteral("a.b-c_d~e!f*g'h(i)"), name, 0, std::nullopt,
         "upi://pay?pa=a.b-c_d~e!f*g'h(i)&pn=Corner%20Stores&cu=INR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildUpiUri(c.upiId, c.payee, c.amount, c.party), QString::fromUtf8(c.expected)) << c.what;
}

TEST(ShareLinks, WhatsAppFormEncodesAndMailUriEncodesTheMessage)
{
    // The form encoding writes a blank as + and escapes the parentheses and the exclamation mark.
    EXPECT_EQ(
        common::whatsAppLink(kMessage),
        QStringLiteral(
            "https://wa.me?text=Hi+Ravi%2C%0APaid+%E2%82%B91%2C500+to+%E0%A4%B0%E0%A4%BE%E0%A4%AE+%28cash%29%21"));
    // The mail link writes blanks as %20 and leaves ( ) and ! as they are, in the subject as in
    // the body.
    EXPECT_EQ(common::mailLink(QStringLiteral("Receipt_64ab 01"), kMessage),
              QStringLiteral("mailto:?subject=Receipt_64ab%2001&body=Hi%20Ravi%2C%0APaid%20%E2%82%B91%2C500%20to%20"
                             "%E0%A4%B0%E0%A4%BE%E0%A4%AE%20(cash)!"));
    EXPECT_EQ(common::whatsAppLink(QString()), QStringLiteral("https://wa.me?text="));
    EXPECT_EQ(common::mailLink(QStringLiteral("Mintora"), QString()), QStringLiteral("mailto:?subject=Mintora&body="));
    // A typed plus must become %2B here, since a bare + in a form value reads back as a blank.
    EXPECT_EQ(common::encodeFormValue(QStringLiteral("a+b ~")), QStringLiteral("a%2Bb+~"));
    EXPECT_EQ(common::encodeUriComponent(QStringLiteral("a+b ~")), QStringLiteral("a%2Bb%20~"));
}

TEST(ShareLinks, TheLauncherLetsBothKindsOfLinkThroughUnchanged)
{
    for (const QString& link : {common::whatsAppLink(kMessage), common::mailLink(QStringLiteral("Mintora"), kMessage),
                                common::whatsAppLink(QString())}) {
        // The link is plain ASCII once encoded, so toLatin1 loses nothing. Strict mode rejects a
        // malformed link where the tolerant mode would mend it.
        const QUrl url = QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << qPrintable(link);
        EXPECT_TRUE(platform::UrlLauncher::allows(url)) << qPrintable(link);
        EXPECT_EQ(url.toEncoded(), link.toLatin1()) << "the exact encoding reaches the system";
    }
}

}  // namespace
