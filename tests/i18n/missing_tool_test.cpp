#include "support/gtest_printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QString runTool(const QString& root, int* exitCode)
{
    const QString tool = QStringLiteral(MINTORA_TEST_DATA "/../../tools/i18n-missing");
    QProcess run;
    run.start(QStringLiteral("python3"), {tool, QStringLiteral("--strict"), root});
    if (!run.waitForFinished(30000))
        return QStringLiteral("timed out");
    *exitCode = run.exitCode();
    return QString::fromUtf8(run.readAllStandardOutput());
}

TEST(I18nMissingTool, ListsTextsWithoutHindiOrMarathi)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    writeFile(root.filePath("app/i18n/text-calls.txt"), "# calls\nTr:0\ntrText\nAppButton:0  # the second is an icon\n");
    writeFile(root.filePath("app/i18n/tables/a.tsv"),
              "# English\tHindi\tMarathi\n"
              "Save\tसहेजें\tजतन करा\n"
              "Name\tनाम\tनाव\n"
              "Half done\tआधा\t\n");
    writeFile(root.filePath("app/features/form.cpp"),
              "#include \"ui/tr.h\"  // \"Not a text\"\n"
              "void build() {\n"
              "    new Tr(QStringLiteral(\"Save\"));\n"
              "    new Tr(u\"Name *\"_s, AppText::body());\n"
              "    button->setText(trText(QStringLiteral(\"  SAVE  \")));\n"
              "    // Tr(\"Commented out\")\n"
              "    new AppButton(QStringLiteral(\"Half done\"), QStringLiteral(\"add_icon\"));\n"
              "    new Tr(QStringLiteral(\"Two \"\n"
              "                          \"lines\"));\n"
              "    log(QStringLiteral(\"Not through a listed call\"));\n"
              "}\n");

    int exitCode = -1;
    const QString out = runTool(root.path(), &exitCode);
    EXPECT_EQ(exitCode, 1) << out.toStdString();

    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{
        QStringLiteral("app/features/form.cpp:7: missing mr: Half done"),
        QStringLiteral("app/features/form.cpp:8: missing hi,mr: Two lines"),
    }));
}

// Only one row of a text can be used at run time: a second, different translation is reported;
// the same translation in two areas' tables is not.
TEST(I18nMissingTool, ReportsATextTranslatedDifferentlyInTwoTables)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    writeFile(root.filePath("app/i18n/text-calls.txt"), "Tr:0\n");
    writeFile(root.filePath("app/i18n/tables/a.tsv"), "Save\tसहेजें\tजतन करा\nPaid\tभुगतान हुआ\tभरले\n");
    writeFile(root.filePath("app/i18n/tables/b.tsv"), "Save\tसहेजें\tजतन करा\nPaid\tचुकाया\tभरले\n");
    writeFile(root.filePath("app/features/form.cpp"), "void f() { new Tr(QStringLiteral(\"Paid\")); }\n");

    int exitCode = -1;
    const QString out = runTool(root.path(), &exitCode);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList{QStringLiteral("app/i18n/tables/b.tsv: translated differently in a.tsv: Paid")});
}

}  // namespace
