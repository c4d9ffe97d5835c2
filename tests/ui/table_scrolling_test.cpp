// A table of more rows than a page can hold: it scrolls its own rows under its heading, every way
// of scrolling reaches the last row, and no widget is asked to be taller than Qt allows.
#include "support/shown_window.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

struct Fake {
    int id;
};

QList<Fake> fakeRows(int count)
{
    QList<Fake> rows(count);
    for (int i = 0; i < count; ++i)
        rows[i].id = i;
    return rows;
}

QList<AppColumn<Fake>> fakeColumns()
{
    return {
        {.label = u"Number",
         .cell = [](const Fake& f) { return TableCell::plain(QString::number(f.id)); },
         .flex = 1,
         .shape = TableCellShape{}},
        {.label = u"Name",
         .cell = [](const Fake& f) { return TableCell::plain(QStringLiteral("Party %1").arg(f.id)); },
         .flex = 3,
         .shape = TableCellShape{}},
    };
}

// Collects Qt's warnings while it lives.
class Warnings {
public:
    Warnings()
    {
        seen().clear();
        previous_ = qInstallMessageHandler(&Warnings::handle);
    }
    ~Warnings() { qInstallMessageHandler(previous_); }
    static QStringList& seen()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type >= QtWarningMsg)
            seen() << message;
    }
    QtMessageHandler previous_;
};

// A page as the workspace has it: a title, the table, a note under it, in a scroll area.
struct LongPage {
    explicit LongPage(int rowCount)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(new QLabel(QStringLiteral("Bills")));
        table = new AppTable<Fake>(fakeColumns(), fakeRows(rowCount));
        table->setOnRowTap([this](const Fake& f) { opened << f.id; });
        column->addWidget(table);
        column->addWidget(new QLabel(QStringLiteral("A note under the table")));
        area = new QScrollArea(&window.widget);
        area->setWidgetResizable(true);
        area->setWidget(content);
        area->setGeometry(window.widget.rect());
        area->show();
        QApplication::processEvents();
    }
    TableView* view() const { return static_cast<TableView*>(table->view()); }
    QScrollBar* own() const { return view()->verticalScrollBar(); }
    QScrollBar* pageBar() const { return area->verticalScrollBar(); }
    // Where the heading and a row sit in the page's visible part.
    QRect headingShown() const
    {
        QHeaderView* header = view()->horizontalHeader();
        return QRect(header->mapTo(area->viewport(), QPoint(0, 0)), header->size());
    }
    bool rowShown(int row) const
    {
        const QRect rect = view()->visualRect(view()->model()->index(row, 0));
        const QRect inPage(view()->viewport()->mapTo(area->viewport(), rect.topLeft()), rect.size());
        return view()->viewport()->rect().contains(rect) && area->viewport()->rect().contains(inPage);
    }
    // A wheel turn over the middle of the rows. A turn the table leaves goes on to the page, as
    // Qt passes a real one up (it does not pass up one sent by code).
    void wheel(int dy)
    {
        const QPointF at(view()->viewport()->width() / 2.0, view()->viewport()->height() / 2.0);
        const QPointF global = view()->viewport()->mapToGlobal(at);
        QWheelEvent event(at, global, QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view()->viewport(), &event);
        if (event.isAccepted())
            return;
        QWheelEvent onPage(area->viewport()->mapFromGlobal(global), global, QPoint(), QPoint(0, dy), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &onPage);
    }
    void key(int key) { QTest::keyClick(view(), Qt::Key(key)); }

    Warnings warnings;
    MainWindow window{QSize(900, 600)};
    QScrollArea* area;
    AppTable<Fake>* table;
    QList<int> opened;
};

}  // namespace

TEST(AppTableScrolling, HalfAMillionRowsReachTheLastRowUnderAHeadingThatStaysInView)
{
    constexpr int kRows = 500'000;
    LongPage page(kRows);
    ASSERT_TRUE(page.table->scrollsOwnRows());
    EXPECT_GT(qint64(page.table->rowHeight(0)) * kRows, QWIDGETSIZE_MAX) << "the rows must pass what a widget may be";
    EXPECT_LE(page.table->height(), page.area->viewport()->height());
    EXPECT_LT(page.area->widget()->height(), QWIDGETSIZE_MAX);

    // Wheel down over the table: the page moves first, until it cannot go further.
    page.wheel(-120);
    EXPECT_GT(page.pageBar()->value(), 0);
    EXPECT_EQ(page.own()->value(), 0);
    page.pageBar()->setValue(page.pageBar()->maximum());
    QApplication::processEvents();
    const QRect heading = page.headingShown();
    EXPECT_TRUE(page.area->viewport()->rect().contains(heading)) << "the whole table fits the page at its end";

    // Then the rows move under the heading, which stays where it is.
    page.wheel(-120);
    page.wheel(-120);
    EXPECT_GT(page.own()->value(), 0);
    EXPECT_EQ(page.pageBar()->value(), page.pageBar()->maximum());
    EXPECT_EQ(page.headingShown(), heading);
    // Up, the rows go back first.
    page.wheel(120);
    page.wheel(120);
    EXPECT_EQ(page.own()->value(), 0);
    EXPECT_EQ(page.pageBar()->value(), page.pageBar()->maximum());

    // The scroll bar's end shows the last row; a click on it opens it.
    page.own()->setValue(page.own()->maximum());
    QApplication::processEvents();
    const int last = kRows - 1;
    ASSERT_TRUE(page.rowShown(last));
    EXPECT_EQ(page.headingShown(), heading);
    QTest::mouseClick(page.view()->viewport(), Qt::LeftButton, {},
                      page.view()->visualRect(page.view()->model()->index(last, 0)).center());
    EXPECT_EQ(page.opened, QList<int>{page.table->rowAt(last).id});

    // From the keyboard: Home, PageDown by a screen of rows, End, Enter; the page at its top first.
    page.pageBar()->setValue(0);
    page.view()->setFocus(Qt::BacktabFocusReason);
    page.key(Qt::Key_Home);
    EXPECT_EQ(page.own()->value(), 0);
    page.key(Qt::Key_PageDown);
    const int paged = page.view()->currentIndex().row();
    EXPECT_GT(paged, 3);
    EXPECT_TRUE(page.rowShown(paged));
    page.key(Qt::Key_PageDown);
    EXPECT_EQ(page.view()->currentIndex().row(), 2 * paged);
    EXPECT_TRUE(page.rowShown(2 * paged));
    EXPECT_TRUE(page.area->viewport()->rect().contains(page.headingShown()));
    page.key(Qt::Key_End);
    ASSERT_EQ(page.view()->currentIndex().row(), last);
    EXPECT_TRUE(page.rowShown(last));
    EXPECT_TRUE(page.area->viewport()->rect().contains(page.headingShown()));
    EXPECT_TRUE(page.view()->showsFocusBar(last));
    page.key(Qt::Key_Return);
    EXPECT_EQ(page.opened, (QList<int>{last, last}));

    // Few rows again: the page carries them and the table is as tall as they are.
    page.table->setRows(fakeRows(30));
    QApplication::processEvents();
    EXPECT_FALSE(page.table->scrollsOwnRows());
    EXPECT_EQ(page.own()->maximum(), 0);
    EXPECT_EQ(page.view()->height(), TableHeader::heightFor() + 30 * page.table->rowHeight(0));

    EXPECT_FALSE(Warnings::seen().join('\n').contains(QStringLiteral("largest allowed size")))
        << Warnings::seen().join('\n').toStdString();
}
