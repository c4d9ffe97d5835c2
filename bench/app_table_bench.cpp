// Measures an AppTable of 10,000 rows (or the count given) and 6 columns inside a scrolling page:
// the time from building it to its first paint, with the row height fixed by the columns' shapes
// and with rows measured from their cells; then, for the first, the time to scroll from top to
// bottom (the page, or the table's own rows when the page cannot hold them), to sort and to hand
// it new rows. A small table is drawn first so that loading the fonts and the style, which
// happens once per program, is reported on its own.
// Prints figures; asserts nothing. Runs on the offscreen platform unless one is set.
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"
#include "ui/theme/app_theme.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_fonts.h"
#include "ui/tokens/format.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>
#include <QVBoxLayout>

#include <memory>

namespace {

struct Entry {
    int number;
    QString party;
    QString phone;
    QDate date;
    double amount;
    int status;
};

class PaintWatch final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QList<Entry> makeRows(int count)
{
    static const char* names[] = {"Meena Stores", "Ravi Kumar",   "Arjun Traders", "Bela Textiles",
                                  "Kabir & Sons", "Zoya Medical", "Sharma Kirana", "New Bharat General Store"};
    QList<Entry> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({i + 1, QString::fromLatin1(names[i % 8]), QString("98%1").arg(10000000 + i * 37 % 9000000),
                     QDate(2026, 1, 1).addDays(i % 365), (i * 7919 % 100000) / 3.0, i % 3});
    return rows;
}

// The columns of a party list: an avatar with a second line, a badge, an amount. With `shaped`
// every column says the most its cells hold.
QList<AppColumn<Entry>> makeColumns(bool shaped)
{
    const auto shape = [shaped](TableCellShape s) { return shaped ? std::optional(s) : std::nullopt; };
    return {
        {u"No.", [](const Entry& e) { return TableCell::plain(QString::number(e.number)); }, 1, 56.0,
         Qt::AlignLeft | Qt::AlignVCenter, [](const Entry& e) { return QVariant(e.number); }, shape({})},
        {u"Party",
         [](const Entry& e) {
             TableCell c = TableCell::plain(e.party);
             c.picture = TablePicture::avatar(e.party, 28);
             c.secondary = e.phone;
             return c;
         },
         3, std::nullopt, Qt::AlignLeft | Qt::AlignVCenter, [](const Entry& e) { return QVariant(e.party); },
         shape({.lines = 2, .picture = 28})},
        {u"Phone", [](const Entry& e) { return TableCell::plain(e.phone); }, 2, std::nullopt,
         Qt::AlignLeft | Qt::AlignVCenter, nullptr, shape({})},
        {u"Date", [](const Entry& e) { return TableCell::plain(formatDate(e.date)); }, 1, 96.0,
         Qt::AlignLeft | Qt::AlignVCenter, [](const Entry& e) { return QVariant(e.date); }, shape({})},
        {u"Status",
         [](const Entry& e) {
             static const BadgeTone tones[] = {BadgeTone::success, BadgeTone::warning, BadgeTone::danger};
             static const char* labels[] = {"Paid", "Partial", "Overdue"};
             return TableCell::badge(UiText(QString::fromLatin1(labels[e.status])), tones[e.status], true);
         },
         1, 96.0, Qt::AlignLeft | Qt::AlignVCenter, nullptr, shape({.badge = true})},
        {u"Amount", [](const Entry& e) { return TableCell::styled(formatMoney(e.amount), AppText::bodyStrong()); }, 1,
         120.0, Qt::AlignRight | Qt::AlignVCenter, [](const Entry& e) { return QVariant(e.amount); },
         shape({.style = AppText::bodyStrong()})},
    };
}

struct Page {
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    AppTable<Entry>* table = nullptr;
    qint64 buildNs = 0;
    qint64 firstPaintNs = 0;
};

// Builds the page with its table and shows it; times the build and the first paint of the rows.
Page showPage(const QList<Entry>& rows, bool shaped)
{
    Page page;
    page.area->setWidgetResizable(true);
    page.area->resize(1280, 800);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);

    QElapsedTimer clock;
    clock.start();
    page.table = new AppTable<Entry>(makeColumns(shaped), rows);
    page.table->setBordered(true);
    page.table->setOnRowTap([](const Entry&) {});
    page.table->setRowActions(QList<AppRowAction<Entry>>{{AppIcon("edit"), u"Edit", [](const Entry&) {}},
                                                         {AppIcon("delete"), u"Delete", [](const Entry&) {}, true}});
    column->addWidget(page.table);
    page.area->setWidget(content);
    page.buildNs = clock.nsecsElapsed();

    PaintWatch watch;
    page.table->view()->viewport()->installEventFilter(&watch);
    page.area->show();
    while (watch.paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    page.firstPaintNs = clock.nsecsElapsed();
    page.table->view()->viewport()->removeEventFilter(&watch);
    return page;
}

QString ms(qint64 ns, int decimals = 1)
{
    return QString::number(ns / 1e6, 'f', decimals);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loadAppFonts();
    applyAppTheme(buildAppTheme());
    const int rowCount = argc > 1 ? QString(argv[1]).toInt() : 10000;
    const QList<Entry> rows = makeRows(rowCount);
    QTextStream out(stdout);

    // Once per program: the fonts' and the icons' first use, the style's polish.
    const Page warmUp = showPage(makeRows(20), true);
    warmUp.area->hide();

    const Page measured = showPage(rows, false);
    measured.area->hide();
    const Page page = showPage(rows, true);
    AppTable<Entry>* table = page.table;

    // Scroll the page end to end one screen at a time, painting every step; rows too many for the
    // page are scrolled by the table itself.
    const bool ownScroll = table->scrollsOwnRows();
    QScrollBar* bar = ownScroll ? table->view()->verticalScrollBar() : page.area->verticalScrollBar();
    const int step = ownScroll ? table->view()->viewport()->height() : page.area->viewport()->height();
    int steps = 0;
    QElapsedTimer scrollClock;
    scrollClock.start();
    qint64 worstStepNs = 0;
    for (int value = 0; value <= bar->maximum(); value += step) {
        QElapsedTimer one;
        one.start();
        bar->setValue(value);
        page.area->viewport()->repaint();
        QCoreApplication::processEvents();
        worstStepNs = qMax(worstStepNs, one.nsecsElapsed());
        ++steps;
        if (value < bar->maximum() && value + step > bar->maximum())
            value = bar->maximum() - step;
    }
    const qint64 scrollNs = scrollClock.nsecsElapsed();

    // Re-sorting by a heading and handing the table new rows, as a store notification does.
    QElapsedTimer sortClock;
    sortClock.start();
    table->pressHeading(1);
    const qint64 sortNs = sortClock.nsecsElapsed();
    sortClock.restart();
    table->setRows(rows);
    const qint64 rowsNs = sortClock.nsecsElapsed();
    sortClock.restart();
    measured.table->setRows(rows);
    const qint64 measuredRowsNs = sortClock.nsecsElapsed();

    out << "AppTable: " << rowCount << " rows x 6 columns, 2 row actions, page " << page.area->width() << "x"
        << page.area->height() << " on " << QGuiApplication::platformName() << "\n";
    out << "  once per program (20-row table: fonts, icons, style)  first paint " << ms(warmUp.firstPaintNs) << " ms\n";
    out << "  row height fixed by the columns' shapes (" << table->rowHeight(0) << " px a row, table "
        << table->height() << " px)\n";
    out << "    build (construct)     " << ms(page.buildNs) << " ms\n";
    out << "    time to first paint   " << ms(page.firstPaintNs) << " ms\n";
    out << "  rows measured from their cells (table " << measured.table->height() << " px)\n";
    out << "    build (construct)     " << ms(measured.buildNs) << " ms\n";
    out << "    time to first paint   " << ms(measured.firstPaintNs) << " ms\n";
    out << "  rows scrolled by        " << (ownScroll ? "the table, under its heading" : "the page") << "\n";
    out << "  scroll end to end       " << ms(scrollNs) << " ms in " << steps << " screens (mean "
        << QString::number(scrollNs / 1e6 / qMax(1, steps), 'f', 2) << " ms, worst " << ms(worstStepNs, 2) << " ms)\n";
    out << "  sort by party heading   " << ms(sortNs) << " ms\n";
    out << "  new rows, sorted        " << ms(rowsNs) << " ms (measured rows: " << ms(measuredRowsNs) << " ms)\n";
    return 0;
}
