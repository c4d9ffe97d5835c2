// Measures an AppTable of 10,000 rows and 6 columns inside a scrolling page: the time from
// building it to its first paint, and the time to scroll the page from top to bottom.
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

#include <cstdio>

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
    static const char* names[] = {"Meena Stores", "Ravi Kumar", "Arjun Traders", "Bela Textiles", "Kabir & Sons",
                                  "Zoya Medical", "Sharma Kirana", "New Bharat General Store"};
    QList<Entry> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({i + 1, QString::fromLatin1(names[i % 8]), QString("98%1").arg(10000000 + i * 37 % 9000000),
                     QDate(2026, 1, 1).addDays(i % 365), (i * 7919 % 100000) / 3.0, i % 3});
    return rows;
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

    QScrollArea page;
    page.setWidgetResizable(true);
    page.resize(1280, 800);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);

    QElapsedTimer clock;
    clock.start();
    QList<AppColumn<Entry>> columns{
        {"No.", [](const Entry& e) { return TableCell::plain(QString::number(e.number)); }, 1, 56.0,
         Qt::AlignLeft | Qt::AlignVCenter, [](const Entry& e) { return QVariant(e.number); }},
        {"Party", [](const Entry& e) { TableCell c = TableCell::plain(e.party); c.avatar = 28; return c; }, 3,
         std::nullopt, Qt::AlignLeft | Qt::AlignVCenter, [](const Entry& e) { return QVariant(e.party); }},
        {"Phone", [](const Entry& e) { return TableCell::plain(e.phone); }, 2},
        {"Date", [](const Entry& e) { return TableCell::plain(formatDate(e.date)); }, 1, 96.0,
         Qt::AlignLeft | Qt::AlignVCenter, [](const Entry& e) { return QVariant(e.date); }},
        {"Status", [](const Entry& e) {
             static const BadgeTone tones[] = {BadgeTone::success, BadgeTone::warning, BadgeTone::danger};
             static const char* labels[] = {"Paid", "Partial", "Overdue"};
             return TableCell::badge(labels[e.status], tones[e.status], true);
         }, 1, 96.0},
        {"Amount", [](const Entry& e) { return TableCell::styled(formatMoney(e.amount), AppText::bodyStrong()); }, 1,
         120.0, Qt::AlignRight | Qt::AlignVCenter, [](const Entry& e) { return QVariant(e.amount); }},
    };
    auto* table = new AppTable<Entry>(columns, rows);
    table->setBordered(true);
    table->setOnRowTap([](const Entry&) {});
    table->setRowActions(QList<AppRowAction<Entry>>{{AppIcon("edit"), "Edit", [](const Entry&) {}},
                                                    {AppIcon("delete"), "Delete", [](const Entry&) {}, true}});
    column->addWidget(table);
    page.setWidget(content);
    const qint64 builtNs = clock.nsecsElapsed();

    PaintWatch watch;
    table->view()->viewport()->installEventFilter(&watch);
    page.show();
    while (watch.paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 firstPaintNs = clock.nsecsElapsed();

    // Scroll the page end to end one screen at a time, painting every step.
    QScrollBar* bar = page.verticalScrollBar();
    const int step = page.viewport()->height();
    int steps = 0;
    QElapsedTimer scrollClock;
    scrollClock.start();
    qint64 worstStepNs = 0;
    for (int value = 0; value <= bar->maximum(); value += step) {
        QElapsedTimer one;
        one.start();
        bar->setValue(value);
        page.viewport()->repaint();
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

    QTextStream out(stdout);
    out << "AppTable: " << rowCount << " rows x 6 columns, 2 row actions, page " << page.width() << "x"
        << page.height() << " on " << QGuiApplication::platformName() << "\n";
    out << "  table height            " << table->height() << " px (" << table->rowHeight() << " px a row)\n";
    out << "  build (construct)       " << QString::number(builtNs / 1e6, 'f', 1) << " ms\n";
    out << "  time to first paint     " << QString::number(firstPaintNs / 1e6, 'f', 1) << " ms\n";
    out << "  scroll end to end       " << QString::number(scrollNs / 1e6, 'f', 1) << " ms in " << steps
        << " screens (mean " << QString::number(scrollNs / 1e6 / qMax(1, steps), 'f', 2) << " ms, worst "
        << QString::number(worstStepNs / 1e6, 'f', 2) << " ms)\n";
    out << "  sort by party heading   " << QString::number(sortNs / 1e6, 'f', 1) << " ms\n";
    out << "  new rows, sorted        " << QString::number(rowsNs / 1e6, 'f', 1) << " ms\n";
    return 0;
}
