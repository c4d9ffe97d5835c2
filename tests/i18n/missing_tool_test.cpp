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

QString runTool(const QString& root, int* exitCode, bool strict = true)
{
    const QString tool = QStringLiteral(MINTORA_TEST_DATA "/../../tools/i18n-missing");
    QProcess run;
    QStringList args{tool, root};
    if (strict)
        args.insert(1, QStringLiteral("--strict"));
    run.start(QStringLiteral("python3"), args);
    if (!run.waitForFinished(30000))
        return QStringLiteral("timed out");
    *exitCode = run.exitCode();
    return QString::fromUtf8(run.readAllStandardOutput());
}

TEST(I18nMissingTool, ListsTextsWithoutHindiOrMarathi)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    writeFile(root.filePath("app/i18n/text-calls.txt"),
              "# calls\nTr:0\ntrText\nAppButton:0  # the second is an icon\n");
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
              "    button->setText(trText(QStringLiteral(\"  Save  \")));\n"
              "    // Tr(\"Commented out\")\n"
              "    new AppButton(QStringLiteral(\"Half done\"), QStringLiteral(\"add_icon\"));\n"
              "    new Tr(QStringLiteral(\"Two \"\n"
              "                          \"lines\"));\n"
              "    log(QStringLiteral(\"Not through a listed call\"));\n"
              "    new Tr(QStringLiteral(\"SAVE\"));\n"
              "}\n");

    int exitCode = -1;
    const QString out = runTool(root.path(), &exitCode);
    EXPECT_EQ(exitCode, 1) << out.toStdString();

    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("app/features/form.cpp:7: missing mr: Half done"),
                  QStringLiteral("app/features/form.cpp:8: missing hi,mr: Two lines"),
                  // Answered only through the case-insensitive view: it needs a row of its own.
                  QStringLiteral("app/features/form.cpp:11: only a row of another case hi,mr: SAVE"),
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

// A literal given to a setter that shows its text as it is stays English on screen: it is
// reported unless a translation call takes it (trKey marks a text for later, so on a hint it
// translates nothing), or it is an example value in a hint.
TEST(I18nMissingTool, ReportsLiteralsShownWithoutTranslation)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    writeFile(root.filePath("app/i18n/text-calls.txt"), "Tr:0\ntrText:0\ntrKey:0\n");
    writeFile(root.filePath("app/i18n/tables/a.tsv"), "Save\tसहेजें\tजतन करा\nSearch\tखोजें\tशोधा\nUnit\tइकाई\tएकक\n");
    writeFile(root.filePath("app/features/form.cpp"),
              "void build() {\n"
              "    field->setLabel(QStringLiteral(\"Unit\"));\n"
              "    field->setLabel(trText(QStringLiteral(\"Unit\")));\n"
              "    search->setHint(trKey(QStringLiteral(\"Search\")));\n"
              "    search->setHint(trText(QStringLiteral(\"Search\")));\n"
              "    email->setHint(QStringLiteral(\"name@bank\"));\n"
              "    count->setText(QString::number(n) + QStringLiteral(\" items left\"));\n"
              "    line->setText(trText(QStringLiteral(\"Save\")).arg(QStringLiteral(\"A name\")));\n"
              "    box->setPlaceholderText(busy ? QStringLiteral(\"Saving\") : trText(QStringLiteral(\"Save\")));\n"
              "    box->setObjectName(QStringLiteral(\"Not Shown\"));\n"
              "}\n");

    int exitCode = -1;
    const QString out = runTool(root.path(), &exitCode);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{
                  QStringLiteral("app/features/form.cpp:2: untranslated: Unit"),
                  QStringLiteral("app/features/form.cpp:4: untranslated: Search"),
                  QStringLiteral("app/features/form.cpp:7: untranslated:  items left"),
                  QStringLiteral("app/features/form.cpp:9: untranslated: Saving"),
              }));
}

// A row that uses a variant the glossary lists is reported, inflected too; the same letters
// inside another word are not; only --strict fails on it.
TEST(I18nMissingTool, ReportsRowsAgainstTheGlossary)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    writeFile(root.filePath("app/i18n/text-calls.txt"), "Tr:0\n");
    writeFile(root.filePath("app/i18n/glossary.tsv"),
              "# English\tHindi\tHindi: not\tMarathi\tMarathi: not\n"
              "product\tप्रोडक्ट\tउत्पाद, प्रॉडक्ट\tउत्पादन\tप्रोडक्ट\n"
              "message\tमैसेज\tसंदेश\tसंदेश\tमेसेज\n");
    writeFile(root.filePath("app/i18n/tables/a.tsv"),
              "# English\tHindi\tMarathi\n"
              "Products\tप्रोडक्ट\tउत्पादने\n"
              "Delete product\tउत्पाद हटाएँ\tउत्पादन हटवा\n"
              "No products\tकोई उत्पादों नहीं\tएकही उत्पादन नाही\n"
              "By-products\tउपउत्पाद\tउपउत्पादने\n"
              "Copy message\tमैसेज कॉपी करें\tमेसेज कॉपी करा\n");
    writeFile(root.filePath("app/features/form.cpp"), "void f() { new Tr(QStringLiteral(\"Products\")); }\n");

    const QStringList expected{
        QStringLiteral(
            "app/i18n/tables/a.tsv:3: glossary hi: Delete product: \"उत्पाद\" where the glossary says \"प्रोडक्ट\""),
        QStringLiteral(
            "app/i18n/tables/a.tsv:4: glossary hi: No products: \"उत्पाद\" where the glossary says \"प्रोडक्ट\""),
        QStringLiteral("app/i18n/tables/a.tsv:6: glossary mr: Copy message: \"मेसेज\" where the glossary says \"संदेश\""),
    };
    int exitCode = -1;
    EXPECT_EQ(runTool(root.path(), &exitCode, false).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(runTool(root.path(), &exitCode).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    EXPECT_EQ(exitCode, 1);
}

// A row whose English carries a glossary idea must use the chosen term: a second word planted for
// the idea fails --strict; a word inside another English word ("remind" in "reminder", "due" in
// "overdue") carries nothing; a row listed as allowed, with its reason, passes, one without a
// reason does not.
TEST(I18nMissingTool, ReportsARowThatSaysAGlossaryIdeaInAnotherWord)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    writeFile(root.filePath("app/i18n/text-calls.txt"), "Tr:0\n");
    writeFile(root.filePath("app/i18n/glossary.tsv"),
              "# Idea\tHindi\tHindi: not\tMarathi\tMarathi: not\tEnglish words\n"
              "overdue\tतारीख पार\t\tथकीत\t\toverdue\n"
              "remind\tयाद दिला\t\tआठवण करून द\t\tremind\n"
              "draft\tड्राफ़्ट\t\tमसुदा/मसुदे\t\tdraft\n"
              "due\tबकाया\t\tबाकी\t\t\n");
    writeFile(root.filePath("app/i18n/glossary-allowed.tsv"),
              "# English\tidea\tcodes\treason\n"
              "Overdue by design\toverdue\thi,mr\ta product name, not the idea\n"
              "Overdue fee\toverdue\tmr\t\n");
    writeFile(root.filePath("app/i18n/tables/a.tsv"),
              "Overdue\tतारीख पार\tथकीत\n"
              "%1 days overdue\t%1 दिन से बकाया\t%1 दिवस थकीत\n"
              "Remind\tयाद दिलाएँ\tआठवण करा\n"
              "Reminders\tरिमाइंडर\tरिमाइंडर\n"
              "Drafts\tड्राफ़्ट\tमसुदे\n"
              "Due date\tदेय तारीख\tदेय तारीख\n"
              "Overdue by design\tओवरड्यू\tओव्हरड्यू\n"
              "Overdue fee\tतारीख पार शुल्क\tविलंब शुल्क\n");
    writeFile(root.filePath("app/features/form.cpp"), "void f() { new Tr(QStringLiteral(\"Overdue\")); }\n");

    int exitCode = -1;
    const QStringList lines = runTool(root.path(), &exitCode).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("app/i18n/tables/a.tsv:2: glossary hi: %1 days overdue: lacks \"तारीख पार\""),
                  QStringLiteral("app/i18n/tables/a.tsv:3: glossary mr: Remind: lacks \"आठवण करून द\""),
                  QStringLiteral("app/i18n/tables/a.tsv:8: glossary mr: Overdue fee: lacks \"थकीत\""),
              }));
}

}  // namespace

namespace {

// A planted row and the languages the real glossary fails it in ("" passes).
struct PlantedRow {
    const char* english;
    const char* hindi;
    const char* marathi;
    const char* fails;
};

// Each planted row against the real glossary: a direction said with the other direction's word,
// a second word for each idea, a bare Marathi ending after a name, a direction's word where the
// English names no debt (giving credit, said with देने, reads as "to pay"). What passes shows the
// check is about the idea, not the letters: both words where the English names both directions,
// an amount or a quoted product before an ending, the respectful ending with साठी. A party's
// balance said as the debt that rises ("बकाया" / "बाकी", the entry sheet's hints once) fails; said
// as the balance, in Marathi's oblique form too, it passes.
const PlantedRow kPlanted[] = {
    {"Owes you", "आपको देना है", "तुम्हाला देणे आहे", "hi,mr"},
    {"You owe", "आपको लेना है", "तुम्हाला येणे", "hi,mr"},
    {"To receive", "लेना है", "घ्यायचे", "mr"},
    {"Total payable", "कुल देय", "एकूण द्यायचे", "hi,mr"},
    {"To receive %1, to pay %2", "लेना %1, देना %2", "येणे %1, देणे %2", ""},
    {"Check before you give credit", "उधार देने से पहले जाँचें", "उधार देण्यापूर्वी तपासा", "hi"},
    {"Total amount", "कुल राशि", "एकूण रक्कम", "hi"},
    {"Save item", "आइटम सेव करें", "वस्तू सेव्ह करा", "hi,mr"},
    {"Share statement", "स्टेटमेंट साझा करें", "स्टेटमेंट सामायिक करा", "hi,mr"},
    {"Business details", "कारोबार का विवरण", "बिझनेस तपशील", "hi,mr"},
    {"Payment pending", "भुगतान लंबित", "पेमेंट प्रलंबित", "hi,mr"},
    {"Received", "प्राप्त", "प्राप्त", "hi,mr"},
    {"Expiry date", "समाप्ति तिथि", "समाप्ती दिनांक", "hi,mr"},
    {"Edit reminder", "रिमाइंडर संपादित करें", "रिमाइंडर बदला", "hi,mr"},
    {"In stock", "स्टॉक में", "साठ्यात", "mr"},
    {"Dismiss", "हटाएँ", "हटवा", "hi,mr"},
    {"Check the quantity", "मात्रा जांचें", "प्रमाण तपासा", "hi"},
    {"Try again", "फिर आज़माएं", "पुन्हा करून पहा", "hi"},
    {"Reminder sent to %1", "%1 को रिमाइंडर भेजा गया", "%1 ला रिमाइंडर पाठवला", "mr"},
    {"No phone number for %1", "%1 का फ़ोन नंबर नहीं", "%1 चा फोन नंबर नाही", "mr"},
    {"Reminder for %1", "%1 का रिमाइंडर", "%1 यांचा रिमाइंडर", ""},
    {"A ₹%1 payment", "₹%1 का भुगतान", "₹%1 चे पेमेंट", ""},
    {"\"%1\" stock", "\"%1\" का स्टॉक", "\"%1\" चा स्टॉक", ""},
    {"Payment reminder for %1", "%1 के लिए भुगतान रिमाइंडर", "%1 साठी पेमेंट रिमाइंडर", "mr"},
    {"For %1", "%1 के लिए", "%1 यांच्यासाठी", ""},
    {"Itemized", "सामान के साथ", "वस्तूनिहाय", "hi,mr"},
    {"Optional note", "वैकल्पिक नोट", "पर्यायी नोंद", "mr"},
    {"Use the search icon", "सर्च आइकन दबाएँ", "शोध चिन्ह दाबा", "hi"},
    {"Advance", "अग्रिम", "आगाऊ", "hi"},
    {"Money or goods given to the customer. Their balance goes up.",
     "ग्राहक को दिया गया पैसा या सामान। उनका बकाया बढ़ता है।", "ग्राहकाला दिलेले पैसे किंवा माल. त्यांची बाकी वाढते.", "hi,mr"},
    {"Payment received from the customer. Their balance goes down.", "ग्राहक से मिला भुगतान। उनका बैलेंस घटता है।",
     "ग्राहकाकडून मिळालेले पेमेंट. त्यांची शिल्लक कमी होते.", ""},
    {"From customer balances", "ग्राहकों के बैलेंस से", "ग्राहकांच्या शिलकीतून", ""},
    {"The balance will update.", "शेष राशि अपडेट होगी।", "बॅलन्स अद्ययावत होईल.", "hi,mr"},
};

QString readSource(const QString& relative)
{
    QFile file(QStringLiteral(MINTORA_TEST_DATA "/../../") + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

TEST(I18nMissingTool, TheGlossaryFailsTheOtherDirectionASecondWordAndABareEndingAfterAName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString glossary = readSource(QStringLiteral("app/i18n/glossary.tsv"));
    ASSERT_FALSE(glossary.isEmpty());
    writeFile(root.filePath("app/i18n/glossary.tsv"), glossary);
    writeFile(root.filePath("app/i18n/text-calls.txt"), "Tr:0\n");
    QString table;
    for (const PlantedRow& row : kPlanted)
        table += QString::fromUtf8(row.english) + u'\t' + QString::fromUtf8(row.hindi) + u'\t' +
            QString::fromUtf8(row.marathi) + u'\n';
    writeFile(root.filePath("app/i18n/tables/a.tsv"), table);

    int exitCode = -1;
    const QStringList lines = runTool(root.path(), &exitCode).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(exitCode, 1);
    for (qsizetype i = 0; i < std::size(kPlanted); ++i) {
        const QString at = QStringLiteral("app/i18n/tables/a.tsv:%1: glossary ").arg(i + 1);
        QStringList codes;
        for (const QString& line : lines) {
            if (line.startsWith(at) && !codes.contains(line.mid(at.size(), 2)))
                codes << line.mid(at.size(), 2);
        }
        codes.sort();
        EXPECT_EQ(codes.join(u','), QString::fromLatin1(kPlanted[i].fails)) << kPlanted[i].english;
    }
    // The fault names the word the idea takes.
    EXPECT_TRUE(lines.contains(
        QStringLiteral("app/i18n/tables/a.tsv:1: glossary mr: Owes you: \"देणे\" where the glossary says \"येणे\"")))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("app/i18n/tables/a.tsv:19: glossary mr: Reminder sent to %1: \"%1 ला\" "
                                              "where the glossary says \"यांना / यांचा / यांची / यांचे / यांच्यासाठी\"")))
        << lines.join(u'\n').toStdString();
}

// A row that says a debt's direction though its English names none passes only when
// glossary-allowed.tsv lists it, with its reason, for the direction it says (or for both).
TEST(I18nMissingTool, ADirectionWhereTheEnglishNamesNoneNeedsItsListing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    writeFile(root.filePath("app/i18n/text-calls.txt"), "Tr:0\n");
    writeFile(root.filePath("app/i18n/glossary.tsv"),
              "money to receive (owed to the shop)\tलेना/लेने\tदेना\tयेणे\tदेणे\towes you\n"
              "money to pay (the shop owes)\tदेना/देने\tलेना\tदेणे\tयेणे\tyou owe\n");
    writeFile(root.filePath("app/i18n/glossary-allowed.tsv"),
              "Customers' balances\treceive\thi,mr\twhat customers owe the shop\n"
              "Suppliers' balances\treceive\thi,mr\tlisted for the wrong side\n"
              "Unexplained balances\treceive\thi,mr\t\n"
              "Opening balance\treceive\thi,mr\teither side, chosen beside it\n"
              "Opening balance\tpay\thi,mr\teither side, chosen beside it\n");
    writeFile(root.filePath("app/i18n/tables/a.tsv"),
              "Customers' balances\tग्राहकों से लेना है\tग्राहकांकडून येणे\n"
              "Suppliers' balances\tसप्लायरों को देना है\tपुरवठादारांचे देणे\n"
              "Unexplained balances\tलेना है\tयेणे\n"
              "Opening balance\tलेना या देना\tयेणे किंवा देणे\n"
              "You owe\tदेना है\tदेणे\n"
              "Balances\tबैलेंस\tशिल्लक\n");

    int exitCode = -1;
    const QStringList lines = runTool(root.path(), &exitCode).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(exitCode, 1);
    const QString none = QStringLiteral(" where the English names no direction (glossary-allowed.tsv: receive or pay, "
                                        "with the reason)");
    EXPECT_EQ(
        lines,
        (QStringList{
            QStringLiteral("app/i18n/tables/a.tsv:2: glossary hi: Suppliers' balances: \"देना\" says pay where "
                           "glossary-allowed.tsv lists receive"),
            QStringLiteral("app/i18n/tables/a.tsv:2: glossary mr: Suppliers' balances: \"देणे\" says pay where "
                           "glossary-allowed.tsv lists receive"),
            QStringLiteral("app/i18n/tables/a.tsv:3: glossary hi: Unexplained balances: \"लेना\" says receive") + none,
            QStringLiteral("app/i18n/tables/a.tsv:3: glossary mr: Unexplained balances: \"येणे\" says receive") + none,
        }));
}
