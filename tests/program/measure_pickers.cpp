// The demo shop's pickers as a user meets them, measured: run by tools/measure-large-shop
// --pickers, which sets MINTORA_STALL_LOG so that the program notes every late turn of its event
// loop. Starts the local service with the demo shop on the build's own port, signs in, then twice:
// opens a new bill, clicks its customer box and types a customer's name a key at a time; opens the
// transaction form and clicks its party picker. Prints, for each, the wait to what it shows and the
// longest stall of the window's thread meanwhile.
//   MINTORA_STALL_LOG=FILE mintora_measure_pickers
#include "measure_watches.h"
#include "program_driver.h"
#include "real_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

using namespace program_driver;
using namespace std::chrono_literals;

namespace {

void figure(const QString& what, const QString& value)
{
    std::printf("%-44s %s\n", qPrintable(what), qPrintable(value));
    std::fflush(stdout);
}

QString shown(const PaintWatch& painted, double from)
{
    return (painted.atMs > 0 ? QStringLiteral("%1 ms").arg(painted.atMs - from, 0, 'f', 0)
                             : QStringLiteral("never painted")) +
        QStringLiteral(", longest stall ") + longestStall(from, nowMs());
}

// Escape on the focused widget, as a user closes a picker.
void escape()
{
    if (QWidget* focused = QApplication::focusWidget())
        QTest::keyClick(focused, Qt::Key_Escape);
}

// The bill's customer picker: its opening, then a customer's name typed into its search.
bool billsCustomerPicker(RealPointer& pointer, int round)
{
    click(visibleNamed(QStringLiteral("navTile.bills")));
    QWidget* create = waitForNamed(QStringLiteral("documentsCreate"));
    if (!create)
        return false;
    click(create);
    QWidget* box = waitForNamed(QStringLiteral("customerBox"));
    if (!box)
        return false;
    waitInLoop([] { return false; }, 500ms);  // the editor's entrance
    PaintWatch listPainted([](QWidget* w) { return inside(w, QStringLiteral("customerPicker")); });
    double from = realClick(pointer, box);
    QWidget* searchBox = waitForNamed(QStringLiteral("pickerSearch"));
    waitInLoop([&] { return listPainted.atMs > 0; }, 20s);
    waitInLoop([] { return false; }, 300ms);
    figure(QStringLiteral("bill's customer picker %1, opened").arg(round), shown(listPainted, from));
    QLineEdit* search = searchBox ? searchBox->findChild<QLineEdit*>() : nullptr;
    if (!search)
        return false;
    // Typed as a person types: a key at a time with the window free in between.
    const QString typed = QStringLiteral("Santosh");
    search->setFocus();
    from = nowMs();
    for (const QChar key : typed) {
        QTest::keyClicks(search, QString(key));
        waitInLoop([] { return false; }, 90ms);
    }
    waitInLoop([] { return false; }, 300ms);
    figure(QStringLiteral("bill's customer picker %1, a name typed").arg(round),
           QStringLiteral("longest stall ") + longestStall(from, nowMs()));
    escape();
    return waitInLoop([] { return visibleNamed(QStringLiteral("customerPicker")) == nullptr; }, 10s);
}

// The transaction form's party picker: from a click on its box to its list painted.
bool transactionsPartyPicker(RealPointer& pointer, int round)
{
    click(visibleNamed(QStringLiteral("navTile.transactions")));
    QWidget* add = waitForNamed(QStringLiteral("transactionsAdd"));
    if (!add)
        return false;
    click(add);
    QWidget* box = waitForNamed(QStringLiteral("partyPickerBox"));
    if (!box)
        return false;
    waitInLoop([] { return false; }, 500ms);  // the sheet's entrance
    PaintWatch listPainted([](QWidget* w) { return inside(w, QStringLiteral("partyChoiceList")); });
    const double from = realClick(pointer, box);
    waitInLoop([&] { return listPainted.atMs > 0; }, 20s);
    waitInLoop([] { return false; }, 300ms);
    figure(QStringLiteral("transaction form's party picker %1, opened").arg(round), shown(listPainted, from));
    escape();
    waitInLoop([] { return visibleNamed(QStringLiteral("partyChoiceList")) == nullptr; }, 10s);
    if (QWidget* cancel = visibleNamed(QStringLiteral("txCancel")))
        click(cancel);
    return waitInLoop([] { return visibleNamed(QStringLiteral("txFormBody")) == nullptr; }, 10s);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("MINTORA_STALL_LOG")) {
        std::fprintf(stderr, "usage: MINTORA_STALL_LOG=FILE mintora_measure_pickers\n");
        return 2;
    }
    DemoService service;
    if (!service.start()) {
        std::fprintf(stderr, "the local service did not start on the build's port:\n%s\n",
                     qPrintable(service.output()));
        return 1;
    }
    Program program;
    RealPointer pointer;
    if (const QString failure = openForMeasures(program, pointer); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    const QString phone = service.phone();
    const QString failure = program.signIn(phone, [&] { return service.waitForCode(phone); });
    if (!failure.isEmpty() || !waitInLoop(loadedWorkspaceShown, 60s)) {
        std::fprintf(stderr, "signing in failed: %s\n", qPrintable(failure));
        return 1;
    }
    waitInLoop([] { return false; }, 2s);  // what the load leaves to do after it shows
    for (int round = 1; round <= 2; ++round) {
        if (!billsCustomerPicker(pointer, round)) {
            std::fprintf(stderr, "the bill's customer picker did not open or close\n");
            return 1;
        }
        if (!transactionsPartyPicker(pointer, round)) {
            std::fprintf(stderr, "the transaction form's party picker did not open or close\n");
            return 1;
        }
    }
    return 0;
}
