// A search box's hint is read whole: on every section of a 1600 px wide workspace, in Hindi and
// in Marathi, each hint shown is measured with the shipped fonts against the room its box leaves
// for it, the way the line edit cuts it.
#include "workspace_fixture.h"

#include "support/scoped_language.h"
#include "ui/fields/app_search_field.h"
#include "ui/tokens/app_fonts.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

using namespace workspace_test;

namespace {

// The width a line edit draws its placeholder in: its contents less the text margins and the two
// pixels it keeps on each side.
int hintRoom(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    return contents.width() - 2 * 2;
}

// The hints cut short among the search boxes shown, each with its width and its room.
QStringList cutHints(const QWidget& root)
{
    QStringList cut;
    for (const AppSearchField* field : root.findChildren<AppSearchField*>()) {
        const QLineEdit* edit = field->editor();
        const QString hint = edit->placeholderText();
        if (!field->isVisible() || hint.isEmpty())
            continue;
        const QFontMetrics metrics = edit->fontMetrics();
        if (metrics.elidedText(hint, Qt::ElideRight, hintRoom(edit)) != hint)
            cut << QStringLiteral("%1 (%2 px in %3)")
                       .arg(hint)
                       .arg(metrics.horizontalAdvance(hint))
                       .arg(hintRoom(edit));
    }
    return cut;
}

// The layouts the last change asked for are done.
void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class SearchHints : public WorkspaceTest {};

}  // namespace

TEST_F(SearchHints, EveryHintShownIsReadWholeInHindiAndMarathiAt1600Wide)
{
    ASSERT_FALSE(loadAppFonts().isEmpty());
    testing_support::ScopedLanguage language(QStringLiteral("hi"));
    Workspace& ws = open();
    ws.resize(1600, 900);
    ws.show();
    int measured = 0;
    for (const char* code : {"hi", "mr"}) {
        language.i18n().setCode(QString::fromLatin1(code));
        for (Section section : kSections) {
            ws.go(section);
            settle();
            measured += ws.findChildren<AppSearchField*>().size();
            EXPECT_EQ(cutHints(ws).join(u" | ").toStdString(), "") << code << " " << sectionSlug(section).toStdString();
        }
    }
    EXPECT_GT(measured, 0) << "no search box was shown";
}
