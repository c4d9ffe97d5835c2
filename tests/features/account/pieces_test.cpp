/*
 * Checks the small parts the account pages are built from, each on its own and without the sign-in
 * fixture or a server. Most tests build a widget, give it a size and read back its geometry or
 * texts. Where a layout has to settle first, the events are processed before anything is measured.
 */
#include "signin_fixture.h"

#include "features/account/auth_scaffold.h"
#include "features/account/info_row.h"
#include "ui/inline_notice.h"
#include "ui/logo_mark.h"
#include "ui/tr.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

TEST(InlineNoticeTest, DangerShowsTheErrorIconOtherTonesTheInfoIcon)
{
    for (BadgeTone tone : {BadgeTone::neutral, BadgeTone::success, BadgeTone::warning, BadgeTone::danger,
                           BadgeTone::info, BadgeTone::brand}) {
        // The text contains tags, and message() must hand them back unchanged for every tone.
        InlineNotice notice(UiText::asIs(QStringLiteral("<b>x</b>")), tone);
        EXPECT_EQ(notice.showsErrorIcon(), tone == BadgeTone::danger);
        EXPECT_EQ(notice.message(), QStringLiteral("<b>x</b>"));
    }
}

TEST(InlineNoticeTest, LongMessagesWrapUnderThemselves)
{
    // Six runs of forty letters are far too wide for 300 pixels, so the text has to break into
    // several lines.
    InlineNotice notice(UiText::asIs(QString(40, QLatin1Char('w')).append(QStringLiteral(" ")).repeated(6)),
                        BadgeTone::danger);
    notice.resize(300, 10);
    notice.show();
    // heightForWidth gives no positive value when a widget's height does not depend on its width;
    // the size hint then serves instead.
    const int narrow = notice.heightForWidth(300) > 0 ? notice.heightForWidth(300) : notice.sizeHint().height();
    InlineNotice oneLine(UiText::asIs(QStringLiteral("short")), BadgeTone::danger);
    EXPECT_GT(narrow, oneLine.sizeHint().height());
}

TEST(InfoRowTest, ShowsTheValueUnchangedBesideAFixedLabelColumn)
{
    account::InfoRow row(AppIcon("person"), QStringLiteral("Owner"), QStringLiteral("<i>Asha</i>"));
    EXPECT_EQ(row.valueWidget()->text(), QStringLiteral("<i>Asha</i>"));
    EXPECT_EQ(row.valueWidget()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.labelWidget()->width(), 130);
}

TEST(AuthScaffoldTest, BrandPanelFromNineHundredPixels)
{
    AuthScaffold::Content content;
    content.title = QStringLiteral("Welcome Back!");
    content.subtitle = QStringLiteral("Enter your mobile number to continue");
    content.headline = QStringLiteral("Apki Dukan, Apka Hisaab");
    content.sellingPoints = AuthScaffold::standardSellingPoints();
    content.body = new QLabel(QStringLiteral("body"));
    AuthScaffold scaffold(content);
    // One pixel below the limit and then exactly on it, so a shift of the limit in either
    // direction fails.
    scaffold.resize(899, 600);
    scaffold.show();
    EXPECT_TRUE(scaffold.brandPanel()->isHidden());
    scaffold.resize(900, 600);
    EXPECT_FALSE(scaffold.brandPanel()->isHidden());
    EXPECT_EQ(scaffold.titleLabel()->text(), QStringLiteral("Welcome Back!"));
    EXPECT_EQ(AuthScaffold::standardSellingPoints().size(), 3);
}

TEST(AuthScaffoldTest, FormColumnTakesItsFullWidthAndWrappedTextsTheirHeight)
{
    struct Case {
        int pageWidth;
        int columnWidth;
    };
    // 400 at most; narrower pages keep 32 pixels of margin on each side.
    for (const Case& c : {Case{1200, 400}, Case{600, 400}, Case{420, 356}}) {
        AuthScaffold::Content content;
        content.title = QStringLiteral("Account Blocked");
        content.subtitle = QStringLiteral("Access to this account is currently suspended. ").repeated(3);
        content.body = new QLabel(QStringLiteral("body"));
        AuthScaffold scaffold(content);
        scaffold.resize(c.pageWidth, 700);
        scaffold.show();
        // Lets the layout finish, as the widths and heights read below depend on it.
        QApplication::processEvents();
        auto* column = scaffold.findChild<QWidget*>(QStringLiteral("formColumn"));
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->width(), c.columnWidth) << c.pageWidth;
        Tr* subtitle = scaffold.subtitleLabel();
        // The subtitle is repeated so that it wraps; its label must be tall enough for all the
        // lines.
        EXPECT_GE(subtitle->height(), subtitle->heightForWidth(subtitle->width())) << c.pageWidth;
    }
}

TEST(AuthScaffoldTest, TallFormScrollsInItsColumn)
{
    AuthScaffold::Content content;
    content.body = new QWidget;
    // The body is far taller than the 600 pixel page, so the form must scroll while the brand
    // panel stays within the page.
    content.body->setMinimumHeight(2000);
    AuthScaffold scaffold(content);
    scaffold.resize(1000, 600);
    scaffold.show();
    QApplication::processEvents();
    EXPECT_GT(scaffold.formScroll()->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(scaffold.brandPanel()->height(), 600);
}

TEST(LogoMarkTest, TheAssetIsShippedAndReadAsPng)
{
    // A pixmap is null when the image is missing or cannot be decoded, so this covers both.
    EXPECT_FALSE(logoMarkPixmap().isNull());
}
