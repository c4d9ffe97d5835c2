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

    const QString tool = QStringLiteral(MINTORA_TEST_DATA "/../../tools/i18n-missing");
    QProcess run;
    run.start(QStringLiteral("python3"), {tool, QStringLiteral("--strict"), root.path()});
    ASSERT_TRUE(run.waitForFinished(30000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitCode(), 1) << run.readAllStandardError().toStdString();

    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{
        QStringLiteral("app/features/form.cpp:7: missing mr: Half done"),
        QStringLiteral("app/features/form.cpp:8: missing hi,mr: Two lines"),
    }));
}

}  // namespace
