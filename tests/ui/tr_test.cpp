#include "support/gtest_printers.h"

#include "i18n/i18n.h"
#include "ui/tokens/app_fonts.h"
#include "ui/tokens/app_text.h"
#include "ui/icons/app_icon.h"
#include "ui/tr.h"

#include <QGlyphRun>
#include <QtEndian>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Each test gets its own I18n as the process-wide one, and the application's fonts.
class TrWidget : public testing::Test {
protected:
    void SetUp() override
    {
        loadAppFonts();
        I18n::setInstance(&i18n);
    }
    void TearDown() override { I18n::setInstance(nullptr); }
    I18n i18n;
};

TEST_F(TrWidget, FollowsALanguageChangeInPlace)
{
    QWidget owner;
    auto* layout = new QVBoxLayout(&owner);
    QPointer<Tr> label = new Tr(u"Save");
    layout->addWidget(label);
    auto* button = new QPushButton;
    layout->addWidget(button);
    bindText(button, QStringLiteral("Cancel"));
    owner.show();
    EXPECT_EQ(label->text(), QStringLiteral("Save"));
    EXPECT_EQ(button->text(), QStringLiteral("Cancel"));

    i18n.setCode(QStringLiteral("hi"));
    ASSERT_TRUE(label);  // the same widget, not a rebuilt one
    EXPECT_EQ(label->parentWidget(), &owner);
    EXPECT_EQ(label->text(), QStringLiteral("सहेजें"));
    EXPECT_EQ(button->text(), QStringLiteral("रद्द करें"));

    label->setText(u"Language");
    EXPECT_EQ(label->text(), QStringLiteral("भाषा"));
    EXPECT_EQ(label->english(), QStringLiteral("Language"));

    i18n.setCode(QStringLiteral("en"));
    EXPECT_EQ(label->text(), QStringLiteral("Language"));
    EXPECT_EQ(button->text(), QStringLiteral("Cancel"));
}

TEST_F(TrWidget, ShowsTextAsPlainText)
{
    Tr label(UiText::asIs(QStringLiteral("<b>Ramesh</b> & Sons")));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("<b>Ramesh</b> & Sons"));
}

TEST_F(TrWidget, CutsTextThatDoesNotFitWithAnEllipsis)
{
    const QString english = QStringLiteral("Track customer and supplier credit in one ledger");
    Tr label(UiText(english), AppText::body());
    label.setElideMode(Qt::ElideRight);
    label.resize(80, 30);
    EXPECT_LT(label.minimumSizeHint().width(), 80);
    ASSERT_EQ(label.visibleLines().size(), 1);
    EXPECT_TRUE(label.visibleLines()[0].endsWith(QStringLiteral("…")));
    label.resize(label.sizeHint().width() + 10, 30);
    EXPECT_EQ(label.visibleLines(), QStringList{english});

    i18n.setCode(QStringLiteral("hi"));  // the translation is cut the same way
    label.resize(80, 30);
    EXPECT_TRUE(label.visibleLines()[0].endsWith(QStringLiteral("…")));
    EXPECT_TRUE(label.visibleLines()[0].startsWith(QStringLiteral("ग्राहक").left(2)));

    Tr capped(UiText::asIs(QStringLiteral("one two three four five six seven eight nine ten eleven twelve")));
    capped.setWordWrap(true);
    capped.setMaxLines(2);
    const int line = capped.fontMetrics().lineSpacing();
    EXPECT_LE(capped.heightForWidth(60), 2 * line);
    capped.resize(60, capped.heightForWidth(60));
    const QStringList lines = capped.visibleLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("one")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("…")));
}

int darkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++count;
    return count;
}

TEST_F(TrWidget, DevanagariIsShapedWithTheShippedFont)
{
    const QStringList families = loadAppFonts();
    ASSERT_TRUE(families.contains(QStringLiteral("Inter"))) << families.join(u',').toStdString();
    ASSERT_TRUE(families.contains(QString::fromLatin1(AppText::devanagariFamily)));

    i18n.setCode(QStringLiteral("mr"));
    Tr label(u"Check your internet connection, then try again.", AppText::body());
    const QString shown = label.text();
    ASSERT_TRUE(shown.startsWith(QStringLiteral("तुमचे")));

    // Every glyph comes from Inter or the Devanagari face, none is the missing-glyph box, and the
    // conjuncts are shaped: "प्रयत्न" has fewer glyphs than code units.
    QTextLayout layout(shown, label.font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString family = run.rawFont().familyName();
        EXPECT_TRUE(family == QLatin1String(AppText::devanagariFamily) || family == QLatin1String("Inter"))
            << family.toStdString();
        for (quint32 index : run.glyphIndexes()) {
            EXPECT_NE(index, 0u);
            ++glyphs;
        }
    }
    EXPECT_GT(glyphs, 0);

    QTextLayout conjunct(QStringLiteral("प्रयत्न"), label.font());
    conjunct.beginLayout();
    conjunct.createLine();
    conjunct.endLayout();
    qsizetype conjunctGlyphs = 0;
    for (const QGlyphRun& run : conjunct.glyphRuns())
        conjunctGlyphs += run.glyphIndexes().size();
    EXPECT_GT(conjunctGlyphs, 0);
    EXPECT_LT(conjunctGlyphs, QStringLiteral("प्रयत्न").size());

    label.adjustSize();
    QPalette pal = label.palette();
    pal.setColor(QPalette::Window, Qt::white);
    label.setPalette(pal);
    label.setAutoFillBackground(true);
    EXPECT_GT(darkPixels(label.grab().toImage()), 50);
}

// Qt's messages while the object lives.
class CapturedMessages {
public:
    CapturedMessages() { previous_ = qInstallMessageHandler(&CapturedMessages::handle); }
    ~CapturedMessages() { qInstallMessageHandler(previous_); }
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { messages().append(message); }
    QtMessageHandler previous_;
};

// The rows of `image` between `left` and `right` that hold ink: {top, bottom}.
std::pair<int, int> inkRows(const QImage& image, int left, int right)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
    return {top, bottom};
}

TEST_F(TrWidget, DevanagariGoesStraightToItsFaceOnTheLatinBaselineWithNothingPrinted)
{
    loadAppFonts();
    CapturedMessages captured;
    i18n.setCode(QStringLiteral("hi"));
    for (const TextStyle& style : {AppText::body(), AppText::caption(), AppText::bodyStrong(), AppText::pageTitle(),
                                   AppText::body().withSize(60)}) {
        // A Latin and a Devanagari label side by side, each centred in the row, as in a list row.
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* latin = new Tr(UiText::asIs(QStringLiteral("Ravi")), style.withColor(Qt::black));
        auto* devanagari = new Tr(UiText::asIs(QStringLiteral("नमस")), style.withColor(Qt::black));
        layout->addWidget(latin, 0, Qt::AlignVCenter);
        layout->addWidget(devanagari, 0, Qt::AlignVCenter);
        layout->addStretch(1);
        row.resize(400, 120);
        QPalette white = row.palette();
        white.setColor(QPalette::Window, Qt::white);
        row.setPalette(white);
        row.setAutoFillBackground(true);
        const QImage shot = row.grab().toImage();
        const auto [latinTop, latinBottom] = inkRows(shot, latin->x(), latin->geometry().right());
        const auto [devanagariTop, devanagariBottom] = inkRows(shot, devanagari->x(), devanagari->geometry().right());
        ASSERT_GE(latinTop, 0);
        ASSERT_GE(devanagariTop, 0);
        EXPECT_EQ(devanagariBottom, latinBottom) << "size " << style.size;
        EXPECT_EQ(latin->height(), devanagari->height()) << "size " << style.size;
        if (style.size >= 60) {
            // The headline stands near the Latin capitals' height, not well below it (measured
            // large, where a pixel is a small part of a letter).
            EXPECT_GE(devanagariBottom - devanagariTop, 0.9 * (latinBottom - latinTop));
        }

        // Translated texts of the sign-in page, each drawn once.
        Tr sentence(u"Unable to reach Mintora. Check your connection and try again.", style);
        sentence.adjustSize();
        sentence.grab();
    }
    for (const QString& message : CapturedMessages::messages())
        EXPECT_FALSE(message.contains(QStringLiteral("OpenType"))) << message.toStdString();
}

TEST_F(TrWidget, TheDevanagariFaceGivesSideBearingsQtTakesWhicheverFaceItMeasuredFirst)
{
    // Qt reads a face's smallest side bearings from its 'hhea' table only within four em squares
    // of the first face it measured in the process (an icon font, say); out of that range it
    // measures a few Latin letters instead, which the Devanagari face lacks, and prints a warning
    // at every layout.
    ASSERT_FALSE(loadAppFonts().isEmpty());
    ASSERT_TRUE(icons::ensureLoaded());
    int smallestEm = QRawFont::fromFont(AppText::body().font()).unitsPerEm();
    for (IconStyle style : {IconStyle::regular, IconStyle::outlined})
        smallestEm = std::min(smallestEm, int(QRawFont::fromFont(icons::font(style, 24)).unitsPerEm()));
    for (int weight : {400, 700}) {
        QFont face(QString::fromLatin1(AppText::devanagariFamily));
        face.setWeight(QFont::Weight(weight));
        const QRawFont raw = QRawFont::fromFont(face);
        ASSERT_EQ(raw.familyName(), QString::fromLatin1(AppText::devanagariFamily));
        const QByteArray hhea = raw.fontTable("hhea");
        ASSERT_GE(hhea.size(), 16);
        const auto* data = reinterpret_cast<const uchar*>(hhea.constData());
        const int minLeft = qFromBigEndian<qint16>(data + 12);
        const int minRight = qFromBigEndian<qint16>(data + 14);
        EXPECT_LT(std::abs(minLeft), 4 * smallestEm) << weight;
        EXPECT_LT(std::abs(minRight), 4 * smallestEm) << weight;
    }
}

// A wrapped text's height for a width, asked again after any change that sizes the text, is the
// height a label made with the final settings gives: no answer outlives what it was worked out for.
TEST_F(TrWidget, AHeightForAWidthFollowsEveryChangeThatSizesTheText)
{
    const QString longer =
        QStringLiteral("Collected is money received from customers; expenses are payments to suppliers.");
    struct Change {
        const char* what;
        std::function<void(Tr&)> apply;
    };
    const std::vector<Change> changes{
        {"text", [&](Tr& label) { label.setText(UiText(longer)); }},
        {"style", [](Tr& label) { label.setTextStyle(AppText::display()); }},
        {"contents margins", [](Tr& label) { label.setContentsMargins(12, 4, 30, 4); }},
        {"margin", [](Tr& label) { label.setMargin(9); }},
        {"indent", [](Tr& label) { label.setIndent(40); }},
        {"word wrap off", [](Tr& label) { label.setWordWrap(false); }},
        {"line limit", [](Tr& label) { label.setMaxLines(1); }},
        {"font",
         [](Tr& label) {
             QFont f = label.font();
             f.setWeight(QFont::Black);
             f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
             label.setFont(f);
         }},
        {"language", [this](Tr&) { i18n.setCode(QStringLiteral("hi")); }},
    };
    const QString english =
        QStringLiteral("Collected is money received from customers; expenses are payments to suppliers. "
                       "Margin = net / collected. This is a ledger view, not an accounting profit and "
                       "loss. Stock value uses listed prices.");
    for (const Change& change : changes) {
        i18n.setCode(QStringLiteral("en"));
        Tr cached(UiText(english), AppText::body());
        cached.setWordWrap(true);
        Tr fresh(UiText(english), AppText::body());
        fresh.setWordWrap(true);
        const std::vector<int> widths{60, 140, 400, 60};
        for (int width : widths)
            cached.heightForWidth(width);
        change.apply(cached);
        change.apply(fresh);
        for (int width : widths) {
            const int expected = fresh.heightForWidth(width);
            EXPECT_EQ(cached.heightForWidth(width), expected) << change.what << " at " << width;
        }
        if (QLatin1String(change.what) == QLatin1String("language"))
            EXPECT_NE(cached.text(), english);  // the Hindi row was shown and measured
    }
    i18n.setCode(QStringLiteral("en"));
    // Unchanged, the same answer comes again.
    Tr label(UiText(longer), AppText::body());
    label.setWordWrap(true);
    EXPECT_GT(label.heightForWidth(60), label.heightForWidth(400));
    EXPECT_EQ(label.heightForWidth(60), label.heightForWidth(60));
}

}  // namespace
