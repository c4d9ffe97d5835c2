// The program read from outside its process over the accessibility bus, as a screen reader reads
// it: Qt's bridge on, a session with the accessibility bus, the demo shop signed in.
#include "program_driver.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTableView>

#include <iostream>

#include <gtest/gtest.h>

using namespace program_driver;

namespace {

// What the reader script found for `what` ("table" or "dialog"), read while the program's loop
// keeps answering the bus.
QJsonObject readFromBus(const QString& what)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(MINTORA_BUS_READER), QString::number(QCoreApplication::applicationPid()), what});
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

}  // namespace

TEST(ProgramOnTheAccessibilityBus, ThePartiesFirstRowAndRecordPaymentsAmountReadRight)
{
    DemoService service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    Program program;
    ASSERT_TRUE(program.open());
    const QString phone = service.phone();
    const QString failure = program.signIn(phone, [&] { return service.waitForCode(phone); });
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    click(waitForNamed(QStringLiteral("navTile.ledger")));
    QWidget* parties = waitForNamed(QStringLiteral("partyTable"));
    ASSERT_NE(parties, nullptr);
    const QJsonObject table = readFromBus(QStringLiteral("table"));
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
    const QJsonObject dialog = readFromBus(QStringLiteral("dialog"));
    ASSERT_FALSE(dialog.contains(QStringLiteral("error")))
        << dialog.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(dialog.value(QStringLiteral("dialog")).toString(), QStringLiteral("Record payment"));
    std::cout << "  " << dialog.value(QStringLiteral("dialog")).toString().toStdString() << ": "
              << texts(dialog.value(QStringLiteral("fields"))).join(" | ").toStdString() << "\n";
    EXPECT_TRUE(texts(dialog.value(QStringLiteral("fields"))).contains(QStringLiteral("Amount")))
        << texts(dialog.value(QStringLiteral("fields"))).join(", ").toStdString();
}
