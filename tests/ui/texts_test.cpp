/*
 * Switches the language under live widgets and expects their texts to change without rebuilding
 * them, and checks that tooltip text survives Qt's rich-text handling unchanged.
 */
#include "i18n/i18n.h"
#include "ui/app_button.h"
#include "ui/filter_bar.h"
#include "ui/plain_text.h"
#include "ui/status_badge.h"

#include <QLineEdit>
#include <QTextDocument>

#include <gtest/gtest.h>

TEST(KitTexts, FollowTheLanguage)
{
    I18n i18n;
    // The instance is a plain pointer to a local, so it is set back to null before i18n goes, and
    // the inner block destroys the widgets before that.
    I18n::setInstance(&i18n);
    {
        AppButton save(u"Save", AppButtonVariant::primary, AppButtonSize::md);
        StatusBadge badge(u"Cancel", BadgeTone::neutral);
        FilterBar bar({new QLineEdit});
        bar.setOnClear([] {});
        EXPECT_EQ(save.accessibleName(), "Save");
        i18n.setCode("hi");
        EXPECT_EQ(save.accessibleName(), QString::fromUtf8("सहेजें"));
        EXPECT_EQ(badge.shownText(), QString::fromUtf8("रद्द करें"));
        EXPECT_EQ(bar.clearButton()->accessibleName(), QString::fromUtf8("फ़िल्टर हटाएँ"));
        i18n.setCode("en");
        EXPECT_EQ(save.accessibleName(), "Save");
    }
    I18n::setInstance(nullptr);
}

TEST(KitTexts, TooltipsShowMarkupAsTyped)
{
    // HTML would swallow the tags and collapse the double space in the last text.
    for (const QString text : {QString("<Ravi>"), QString("<b>bold</b> & co"), QString("a  b")}) {
        QTextDocument doc;
        doc.setHtml(kit::plainToolTip(text));
        EXPECT_EQ(doc.toPlainText(), text) << text.toStdString();
        EXPECT_TRUE(Qt::mightBeRichText(kit::plainToolTip(text)));
    }
    // Qt shows no tooltip for an empty string, so empty text must not gain any markup.
    EXPECT_EQ(kit::plainToolTip(""), "");
}
