// The program read from outside its process over the accessibility bus, as a screen reader reads
// it: Qt's bridge on, a session with the accessibility bus, the demo shop signed in.
#include "program_driver.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include <iostream>
#include <optional>

#include <gtest/gtest.h>

using namespace program_driver;

namespace {

QStringList readerArguments(const QStringList& what)
{
    return QStringList{QStringLiteral(MINTORA_BUS_READER), QString::number(QCoreApplication::applicationPid())} + what;
}

// What the reader script found for `what` ("table", "dialog", or "texts" and a dialog's name),
// read while the program's loop keeps answering the bus.
QJsonObject readFromBus(const QStringList& what)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), readerArguments(what));
    const bool done = waitUntil([&] { return reader.state() == QProcess::NotRunning; }, std::chrono::seconds(60));
    if (!done) {
        reader.kill();
        reader.waitForFinished();
        return {{QStringLiteral("error"), QStringLiteral("the reader did not finish")}};
    }
    const QByteArray out = reader.readAllStandardOutput();
    const QJsonObject read = QJsonDocument::fromJson(out).object();
    if (read.isEmpty())
        return {{QStringLiteral("error"), QString::fromUtf8(out + reader.readAllStandardError())}};
    return read;
}

QStringList texts(const QJsonValue& list)
{
    QStringList all;
    for (const QJsonValue& v : list.toArray())
        all << v.toString();
    return all;
}

// The reader following the program as a screen reader does: each focus the program moves, with
// the name, role, description and dialog it is read with, as the bus carries it.
class BusFollower {
public:
    // False when the reader did not come to listen.
    bool start()
    {
        reader_.start(QStringLiteral("/usr/bin/python3"), readerArguments({QStringLiteral("follow")}));
        return waitUntil([&] { return take(QStringLiteral("ready")).has_value(); }, std::chrono::seconds(60));
    }

    ~BusFollower()
    {
        // Its input closed, the reader stops listening and ends.
        reader_.closeWriteChannel();
        if (!waitUntil([&] { return reader_.state() == QProcess::NotRunning; }, std::chrono::seconds(10))) {
            reader_.kill();
            reader_.waitForFinished();
        }
    }

    // The next focus the bus reported, waited for; none when none came within `limit`.
    std::optional<QJsonObject> nextFocus(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::optional<QJsonObject> focus;
        waitUntil([&] { return (focus = take(QStringLiteral("focus"))).has_value(); }, limit);
        return focus;
    }

    // The focus where it is now, as the bus reports it: the first report from here on of the
    // control that holds the focus in the process (reports of stops passed before are skipped);
    // none when it was not reported within `limit`.
    std::optional<QJsonObject> focusNow(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::optional<QJsonObject> found;
        waitUntil(
            [&] {
                QWidget* focus = QApplication::focusWidget();
                QAccessibleInterface* iface = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
                const QString name = iface ? iface->text(QAccessible::Name) : QString();
                while (std::optional<QJsonObject> heard = take(QStringLiteral("focus"))) {
                    if (heard->value(QStringLiteral("focus")).toString() == name) {
                        found = heard;
                        return true;
                    }
                }
                return false;
            },
            limit);
        return found;
    }

    QString errors() { return QString::fromUtf8(reader_.readAllStandardError()); }

    // The last few focus reports, for a failure's message.
    std::string recent() const
    {
        QStringList names;
        for (qsizetype i = std::max<qsizetype>(0, next_ - 6); i < next_; ++i) {
            if (records_[i].contains(QStringLiteral("focus")))
                names << records_[i].value(QStringLiteral("focus")).toString();
        }
        return "the bus read: " + names.join(QStringLiteral(" | ")).toStdString();
    }

private:
    // The first unread record that holds `key`; records read before it stay read.
    std::optional<QJsonObject> take(const QString& key)
    {
        while (reader_.canReadLine())
            records_.append(QJsonDocument::fromJson(reader_.readLine()).object());
        while (next_ < records_.size()) {
            const QJsonObject record = records_[next_++];
            if (record.contains(key))
                return record;
        }
        return std::nullopt;
    }

    QProcess reader_;
    QList<QJsonObject> records_;
    qsizetype next_ = 0;
};

// A key as the keyboard sends it: to whatever holds the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, key, modifiers);
    else
        ADD_FAILURE() << "no widget has the focus: the keys go nowhere";
}

void type(const QString& text)
{
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClicks(focus, text);
    else
        ADD_FAILURE() << "no widget has the focus: \"" << text.toStdString() << "\" goes nowhere";
}

// Presses Tab (Shift+Tab `backwards`) until the bus reads the focus as `name`, at most `limit`
// presses; the focus it last read when it never did. A press whose focus the bus never reports (the
// bridge may learn of the listener only after a first key) counts as one of the presses.
QJsonObject tabUntilHeard(BusFollower& bus, const QString& name, int limit, bool backwards = false)
{
    QJsonObject last;
    for (int i = 0; i < limit; ++i) {
        press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        if (const std::optional<QJsonObject> focus = bus.focusNow(std::chrono::seconds(5))) {
            last = *focus;
            if (last.value(QStringLiteral("focus")).toString() == name)
                break;
        }
    }
    return last;
}

bool inEditor(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->objectName() == QLatin1String("invoiceEditor"))
            return true;
    }
    return false;
}

std::string heard(const std::optional<QJsonObject>& focus)
{
    return focus ? focus->value(QStringLiteral("focus")).toString().toStdString() : "(nothing heard)";
}

// The demo shop signed in, in the program's window.
class ProgramOnTheAccessibilityBus : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << service.output().toStdString();
        ASSERT_TRUE(program.open());
        const QString phone = service.phone();
        const QString failure = program.signIn(phone, [&] { return service.waitForCode(phone); });
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }

    DemoService service;
    Program program;
};

}  // namespace

TEST_F(ProgramOnTheAccessibilityBus, ThePartiesFirstRowAndRecordPaymentsAmountReadRight)
{

    click(waitForNamed(QStringLiteral("navTile.ledger")));
    QWidget* parties = waitForNamed(QStringLiteral("partyTable"));
    ASSERT_NE(parties, nullptr);
    const QJsonObject table = readFromBus({QStringLiteral("table")});
    ASSERT_FALSE(table.contains(QStringLiteral("error")))
        << table.value(QStringLiteral("error")).toString().toStdString();
    const QStringList headings = texts(table.value(QStringLiteral("headings")));
    const QStringList row = texts(table.value(QStringLiteral("row")));
    std::cout << "read over the bus: " << headings.join(" | ").toStdString() << "\n  " << row.join(" | ").toStdString()
              << "\n";
    ASSERT_FALSE(row.isEmpty());
    EXPECT_FALSE(headings.contains(QStringLiteral("1"))) << headings.join(", ").toStdString();
    EXPECT_FALSE(row.first().isEmpty()) << row.join(" | ").toStdString();
    // What the bus carries is what the table's own cells say in the process.
    auto* view = parties->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    QAccessibleTableInterface* grid = QAccessible::queryAccessibleInterface(view)->tableInterface();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->columnCount(), row.size());
    for (int c = 0; c < row.size(); ++c) {
        EXPECT_EQ(row[c], grid->cellAt(0, c)->text(QAccessible::Name)) << "column " << c;
        EXPECT_EQ(headings[c], grid->columnDescription(c)) << "column " << c;
    }

    click(waitForNamed(QStringLiteral("navTile.payments")));
    QWidget* record = waitForNamed(QStringLiteral("paymentsRecord"));
    ASSERT_NE(record, nullptr);
    click(record);
    ASSERT_NE(waitForNamed(QStringLiteral("paymentAmount")), nullptr);
    const QJsonObject dialog = readFromBus({QStringLiteral("dialog")});
    ASSERT_FALSE(dialog.contains(QStringLiteral("error")))
        << dialog.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(dialog.value(QStringLiteral("dialog")).toString(), QStringLiteral("Record payment"));
    std::cout << "  " << dialog.value(QStringLiteral("dialog")).toString().toStdString() << ": "
              << texts(dialog.value(QStringLiteral("fields"))).join(" | ").toStdString() << "\n";
    EXPECT_TRUE(texts(dialog.value(QStringLiteral("fields"))).contains(QStringLiteral("Amount")))
        << texts(dialog.value(QStringLiteral("fields"))).join(", ").toStdString();
}

TEST_F(ProgramOnTheAccessibilityBus, ABillIsWrittenByKeysAloneWithEachFieldOfItsLinesReadByName)
{
    BusFollower bus;
    ASSERT_TRUE(bus.start()) << bus.errors().toStdString();

    // Bills by its shortcut, then Tab to "Create bill" and Space.
    press(Qt::Key_4, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([] { return shownSection() == QLatin1String("bills"); }));
    ASSERT_EQ(heard(tabUntilHeard(bus, QStringLiteral("Create bill"), 30)), "Create bill") << bus.recent();
    press(Qt::Key_Space);

    // The editor is a dialog named by its title; its first line's name box is reached with Tab.
    ASSERT_TRUE(waitUntil([] { return inEditor(QApplication::focusWidget()); })) << "the editor did not open";
    const std::optional<QJsonObject> opened = bus.focusNow();
    ASSERT_TRUE(opened) << "the editor's first field was never read; " << bus.recent();
    EXPECT_EQ(opened->value(QStringLiteral("dialog")).toString().toStdString(), "Create bill");
    const QJsonObject name = tabUntilHeard(bus, QStringLiteral("ITEM, line 1"), 12);
    ASSERT_EQ(heard(name), "ITEM, line 1") << bus.recent();
    EXPECT_EQ(name.value(QStringLiteral("description")).toString().toStdString(), "Search / add product");
    EXPECT_EQ(name.value(QStringLiteral("role")).toString().toStdString(), "text");
    EXPECT_EQ(name.value(QStringLiteral("dialog")).toString().toStdString(), "Create bill");

    // Every stop of a line reads its column and its line, in the order the line shows them.
    struct Stop {
        const char* name;
        const char* typed = nullptr;
    };
    // Tabs through `stops`, typing where given: empty when each was read by its name.
    const auto tabThrough = [&](std::initializer_list<Stop> stops) -> std::string {
        for (const Stop& stop : stops) {
            press(Qt::Key_Tab);
            if (heard(bus.focusNow()) != stop.name)
                return "not read as \"" + std::string(stop.name) + "\"; " + bus.recent();
            if (stop.typed)
                type(QString::fromUtf8(stop.typed));
        }
        return {};
    };
    type(QStringLiteral("Basmati rice"));
    ASSERT_EQ(tabThrough({{"Pick from products, line 1"},
                          {"QTY, line 1", "2"},
                          {"RATE (₹), line 1", "55"},
                          {"DISC (₹), line 1"},
                          {"Remove item, line 1"}}),
              "");

    // Back to "Add item": a second line, whose name box takes the focus.
    ASSERT_EQ(heard(tabUntilHeard(bus, QStringLiteral("Add item"), 8, true)), "Add item") << bus.recent();
    press(Qt::Key_Space);
    ASSERT_EQ(heard(bus.focusNow()), "ITEM, line 2") << bus.recent();
    type(QStringLiteral("Tea"));
    ASSERT_EQ(
        tabThrough({{"Pick from products, line 2"}, {"QTY, line 2"}, {"RATE (₹), line 2", "20"}, {"DISC (₹), line 2"}}),
        "");

    // Ctrl+S saves: the bill's detail opens, and reads both lines.
    press(Qt::Key_S, Qt::ControlModifier);
    std::optional<QJsonObject> detail;
    do
        detail = bus.nextFocus();
    while (detail && !detail->value(QStringLiteral("dialog")).toString().startsWith(QLatin1String("Bill ")));
    ASSERT_TRUE(detail) << "no focus in a bill's detail after the save; " << bus.recent();
    const QString title = detail->value(QStringLiteral("dialog")).toString();
    const QJsonObject read = readFromBus({QStringLiteral("texts"), title});
    ASSERT_FALSE(read.contains(QStringLiteral("error")))
        << read.value(QStringLiteral("error")).toString().toStdString();
    const QStringList shown = texts(read.value(QStringLiteral("texts")));
    std::cout << "  saved and read over the bus: " << title.toStdString() << "\n";
    EXPECT_TRUE(shown.contains(QStringLiteral("Basmati rice"))) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Tea"))) << shown.join(" | ").toStdString();
}
