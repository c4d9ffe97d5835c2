// The program on the large shop as a user feels it, measured: run by tools/measure-large-shop,
// which starts the local service with the large shop and a fixed code, and sets MINTORA_STALL_LOG
// so that the program notes every late turn of its event loop.
//   mintora_measure_large_shop PHONE CODE [SAVES]
// Signs in, then prints one figure line per measure: the load (each of its steps from the step
// before, as the program noted them, and real clicks made from the shop's first page on), each section's first show
// (its rows or figures painted), a filter of the transactions, the party picker, SAVES saves (default 5) with their way
// into the list and their saved panel, and memory after the load, after every section and after every save. A save that
// never reaches its saved panel within its limit fails the run.
#include "measure_watches.h"
#include "program_driver.h"
#include "real_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace program_driver;
using namespace std::chrono_literals;

namespace {

// A save the user waits for longer than this has failed, whatever it ends with.
constexpr auto kSaveLimit = 20s;

void figure(const QString& what, const QString& value)
{
    std::printf("%-44s %s\n", qPrintable(what), qPrintable(value));
    std::fflush(stdout);
}

QString ms(double value)
{
    return QStringLiteral("%1 ms").arg(value, 0, 'f', 0);
}

QString mb(double value)
{
    return QStringLiteral("%1 MB").arg(value, 0, 'f', 1);
}

// The moment the Verify button took its click.
class VerifyWatch : public QObject {
public:
    VerifyWatch() { QApplication::instance()->installEventFilter(this); }
    ~VerifyWatch() override { QApplication::instance()->removeEventFilter(this); }
    double atMs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!atMs && event->type() == QEvent::MouseButtonRelease && watched->isWidgetType() &&
            watched->objectName() == QStringLiteral("otpVerify"))
            atMs = nowMs();
        return false;
    }
};

// The rows of the transactions table, or -1 without one.
int transactionRows()
{
    QWidget* table = visibleNamed(QStringLiteral("transactionsTable"));
    if (!table)
        return -1;
    for (QAbstractItemView* view : table->findChildren<QAbstractItemView*>())
        if (view->model())
            return view->model()->rowCount();
    return -1;
}

QString memoryAfter(double before)
{
    const double now = residentMb();
    return QStringLiteral("%1 (%2%3 MB; %4)")
        .arg(mb(now), now >= before ? QStringLiteral("+") : QString())
        .arg(now - before, 0, 'f', 1)
        .arg(heapFigures());
}

// The heap's figures are read on the window's thread (a walk of every heap, tens of milliseconds on
// a large shop): the turn that held is let pass before the next thing is timed, so that it is never
// counted as the program's stall.
void letHeapFiguresPass()
{
    waitInLoop([] { return false; }, 200ms);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() < 2 || args.size() > 3 || qEnvironmentVariableIsEmpty("MINTORA_STALL_LOG")) {
        std::fprintf(stderr, "usage: MINTORA_STALL_LOG=FILE mintora_measure_large_shop PHONE CODE [SAVES]\n");
        return 2;
    }
    const int saves = args.size() == 3 ? std::max(1, args[2].toInt()) : 5;
    Program program;
    RealPointer pointer;
    if (const QString failure = openForMeasures(program, pointer); !failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }

    // 1. Sign-in and the load. From the shop's first page on, a real click every 50 ms on the
    // section page's margin, which only takes the focus.
    LoadClicks loadClicks;
    loadClicks.start();
    VerifyWatch verify;
    const QString failure = program.signIn(args.value(0), [&] { return args.value(1); });
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "signing in failed: %s\n", qPrintable(failure));
        return 1;
    }
    if (QWidget* page = waitForNamed(QStringLiteral("workspacePage")))
        loadClicks.aimAt(page->mapToGlobal(QPoint(10, 14)));
    if (!waitInLoop(loadedWorkspaceShown, 300s)) {
        std::fprintf(stderr, "the shop never loaded\n");
        return 1;
    }
    const double loadedMs = nowMs();
    waitInLoop([] { return false; }, 3s);  // what the load leaves to do after it shows
    loadClicks.stop();
    waitInLoop([] { return false; }, 300ms);  // the clicks sent last are taken
    const double settledMs = nowMs();
    const double verifyPressMs = verify.atMs;
    figure(QStringLiteral("Verify to the loaded workspace"), ms(loadedMs - verifyPressMs));
    const double firstPage = loadClicks.firstPageMs();
    if (firstPage > 0)
        figure(QStringLiteral("Verify to the shop's first page"), ms(firstPage - verifyPressMs));
    // Where the wait goes: each step of the load from the one before, with its moment from Verify.
    {
        const struct {
            const char* event;
            const char* step;
        } steps[] = {
            {"sign-in answer", "load, the sign-in answer"},
            {"workspace built", "load, the workspace built"},
            {"first list page", "load, the first page"},
            {"list last page", "load, the last page"},
            {"reload lists read", "load, the last page's records"},
            {"reload snapshot made", "load, the snapshot"},
            {"reload applied", "load, the workspace's build (every listener)"},
        };
        double before = verifyPressMs;
        for (const auto& step : steps) {
            const double at = lastLoggedEventMs(QString::fromLatin1(step.event), verifyPressMs, loadedMs);
            if (at <= 0) {
                figure(QString::fromLatin1(step.step), QStringLiteral("not noted"));
                continue;
            }
            figure(QString::fromLatin1(step.step),
                   ms(at - before) + QStringLiteral(" (at %1 ms)").arg(at - verifyPressMs, 0, 'f', 0));
            before = at;
        }
        figure(QStringLiteral("load, to the loaded workspace painted"),
               ms(loadedMs - before) + QStringLiteral(" (at %1 ms)").arg(loadedMs - verifyPressMs, 0, 'f', 0));
    }
    const auto clicks = loadClicks.clicks();
    if (!clicks.empty()) {
        std::vector<double> waits;
        for (const auto& [sent, taken] : clicks)
            waits.push_back(taken - sent);
        figure(QStringLiteral("first click after the first page, its wait"), ms(waits.front()));
        figure(QStringLiteral("Verify to the first handled click"), ms(clicks.front().second - verifyPressMs));
        std::sort(waits.begin(), waits.end());
        figure(
            QStringLiteral("clicks during the load, longest wait"),
            ms(waits.back()) +
                QStringLiteral(" (median %1 ms, %2 clicks)").arg(waits[waits.size() / 2], 0, 'f', 0).arg(waits.size()));
    } else {
        figure(QStringLiteral("clicks during the load"), QStringLiteral("none taken"));
    }
    figure(QStringLiteral("longest stall, load"), longestStall(verifyPressMs, settledMs));
    const double loadedMemory = residentMb();
    figure(QStringLiteral("memory after the first load"),
           mb(loadedMemory) + QStringLiteral(" (") + heapFigures() + QStringLiteral(")"));

    // 2. Every section's first show: from a real click on its tile to its content painted.
    QWidget* sidebar = waitForWidget("AppSidebar");
    QList<QWidget*> tiles;
    for (QWidget* tile : sidebar ? sidebar->findChildren<QWidget*>() : QList<QWidget*>()) {
        if (tile->objectName().startsWith(QStringLiteral("navTile.")))
            tiles.append(tile);
    }
    std::sort(tiles.begin(), tiles.end(),
              [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    for (QWidget* tile : tiles) {
        const QString slug = tile->objectName().mid(QStringLiteral("navTile.").size());
        if (slug == shownSection())
            continue;  // shown by the load, measured with it
        if (!program.window()->rect().contains(tile->mapTo(program.window(), tile->rect().center()))) {
            figure(QStringLiteral("first show, ") + slug, QStringLiteral("its tile is off the window"));
            continue;
        }
        letHeapFiguresPass();
        SectionContentWatch content(slug);
        const double before = residentMb();
        const double from = realClick(pointer, tile);
        waitInLoop([&] { return content.atMs > 0; }, 60s);
        waitInLoop([] { return false; }, 500ms);
        figure(QStringLiteral("first show, ") + slug,
               (content.atMs > 0 ? ms(content.atMs - from) : QStringLiteral("content never painted")) +
                   QStringLiteral(", longest stall ") + longestStall(from, nowMs()) + QStringLiteral(", ") +
                   memoryAfter(before));
    }
    figure(QStringLiteral("memory after every section"),
           mb(residentMb()) + QStringLiteral(" (") + heapFigures() + QStringLiteral(")"));

    // 3. The transactions again (what the first visit left to the next), then a filter: a
    // party's name typed into the search.
    {
        letHeapFiguresPass();
        SectionContentWatch content(QStringLiteral("transactions"));
        const double before = residentMb();
        const double from = realClick(pointer, visibleNamed(QStringLiteral("navTile.transactions")));
        waitInLoop([&] { return content.atMs > 0; }, 60s);
        waitInLoop([] { return false; }, 500ms);
        figure(QStringLiteral("second show, transactions"),
               (content.atMs > 0 ? ms(content.atMs - from) : QStringLiteral("content never painted")) +
                   QStringLiteral(", longest stall ") + longestStall(from, nowMs()) + QStringLiteral(", ") +
                   memoryAfter(before));
    }
    QWidget* searchBox = waitForNamed(QStringLiteral("transactionsSearch"));
    QLineEdit* search = searchBox ? searchBox->findChild<QLineEdit*>() : nullptr;
    if (!search || !waitInLoop([] { return transactionRows() > 0; }, 60s)) {
        std::fprintf(stderr, "no transactions to filter\n");
        return 1;
    }
    {
        const int rowsBefore = transactionRows();
        // Typed as a person types, a key at a time with the window free in between (keys sent in
        // one turn would add every key's filtering into one stall); measured from the last key to
        // the table painted after it.
        const QString typed = QStringLiteral("Customer 4217");
        letHeapFiguresPass();
        search->setFocus();
        const double from = nowMs();
        for (qsizetype i = 0; i + 1 < typed.size(); ++i) {
            QTest::keyClicks(search, typed.mid(i, 1));
            waitInLoop([] { return false; }, 90ms);
        }
        PaintWatch tablePainted([](QWidget* w) { return inside(w, QStringLiteral("transactionsTable")); });
        const double lastKey = nowMs();
        QTest::keyClicks(search, typed.right(1));
        waitInLoop([&] { return transactionRows() != rowsBefore && tablePainted.atMs > 0; }, 60s);
        waitInLoop([] { return false; }, 300ms);
        figure(QStringLiteral("filter, last key to its rows painted"),
               (tablePainted.atMs > 0 ? ms(tablePainted.atMs - lastKey) : QStringLiteral("never painted")) +
                   QStringLiteral(" (%1 rows), longest stall while typing ").arg(transactionRows()) +
                   longestStall(from, nowMs()));
        // Cleared as a user clears it (the field follows edits, not every change of its text).
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(search, Qt::Key_Backspace);
        if (!waitInLoop([&] { return transactionRows() == rowsBefore; }, 60s)) {
            std::fprintf(stderr, "the cleared filter did not bring every row back\n");
            return 1;
        }
        waitInLoop([] { return false; }, 500ms);
    }

    // 4. Saves: each from the Add button, a party chosen in the picker, an amount, Save.
    bool failed = false;
    double firstSaveMemory = 0;
    for (int save = 1; save <= saves; ++save) {
        QWidget* add = waitForNamed(QStringLiteral("transactionsAdd"));
        if (!add) {
            std::fprintf(stderr, "no transactions hub\n");
            return 1;
        }
        click(add);  // not measured; a toast of the last save may stand over it
        QWidget* pickerBox = waitForNamed(QStringLiteral("partyPickerBox"));
        if (!pickerBox) {
            std::fprintf(stderr, "no party picker in the transaction form\n");
            return 1;
        }
        waitInLoop([] { return false; }, 500ms);  // the sheet's entrance
        PaintWatch listPainted([](QWidget* w) { return inside(w, QStringLiteral("partyChoiceList")); });
        double from = realClick(pointer, pickerBox);
        waitInLoop([&] { return listPainted.atMs > 0; }, 60s);
        if (save == 1)
            figure(QStringLiteral("party picker, click to the list painted"),
                   (listPainted.atMs > 0 ? ms(listPainted.atMs - from) : QStringLiteral("never painted")) +
                       QStringLiteral(", longest stall ") + longestStall(from, nowMs()));
        auto* list = qobject_cast<QListView*>(visibleNamed(QStringLiteral("partyChoiceList")));
        if (!list || list->model()->rowCount() < 2) {
            std::fprintf(stderr, "no parties to choose\n");
            return 1;
        }
        // A party (row 0 is the heading), chosen with the keyboard as a user may.
        list->setFocus();
        list->setCurrentIndex(list->model()->index(std::min(save, list->model()->rowCount() - 1), 0));
        QTest::keyClick(list, Qt::Key_Return);
        waitInLoop([] { return visibleNamed(QStringLiteral("partyChoiceList")) == nullptr; }, 10s);
        QWidget* amountBox = waitForNamed(QStringLiteral("txAmount"));
        QLineEdit* amount = amountBox ? amountBox->findChild<QLineEdit*>() : nullptr;
        QWidget* saveButton = visibleNamed(QStringLiteral("txSave"));
        if (!amount || !saveButton) {
            std::fprintf(stderr, "no amount field or save button\n");
            return 1;
        }
        amount->setFocus();
        QTest::keyClicks(amount, QString::number(4320 + save));
        waitInLoop([] { return false; }, 1s);
        const int rowsBefore = transactionRows();
        const double before = residentMb();
        from = realClick(pointer, saveButton);
        double inList = 0;
        double panel = 0;
        const bool ended = waitInLoop(
            [&] {
                if (!inList && transactionRows() == rowsBefore + 1)
                    inList = nowMs();
                if (!panel && visibleNamed(QStringLiteral("txSavedPanel")))
                    panel = nowMs();
                return inList > 0 && panel > 0;
            },
            kSaveLimit);
        // MINTORA_MEASURE_SHOTS names a folder for what the window showed when the save never ended.
        if (!ended && !qEnvironmentVariableIsEmpty("MINTORA_MEASURE_SHOTS"))
            program.window()->grab().save(qEnvironmentVariable("MINTORA_MEASURE_SHOTS") +
                                          QStringLiteral("/save-%1.png").arg(save));
        waitInLoop([] { return false; }, 2s);
        const QString which = QStringLiteral("save %1").arg(save);
        if (!ended) {
            failed = true;
            figure(which,
                   QStringLiteral("FAILED: %1 s after Save, %2 and %3")
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(kSaveLimit).count())
                       .arg(panel > 0 ? QStringLiteral("the saved panel") : QStringLiteral("no saved panel"),
                            inList > 0 ? QStringLiteral("its row in the list")
                                       : QStringLiteral("no new row in the list")));
        } else {
            figure(which + QStringLiteral(", to the entry in the list"), ms(inList - from));
            // Where the wait went: each step from the one before, with its moment from the click.
            double stepFrom = from;
            for (const auto* step : {"save answered", "saved entry placed", "hub rows taken"}) {
                const double at = lastLoggedEventMs(QString::fromLatin1(step), stepFrom, inList);
                if (at <= 0)
                    continue;  // a small shop places its entry on the window's thread
                figure(which + QStringLiteral(", ") + QString::fromLatin1(step),
                       ms(at - stepFrom) + QStringLiteral(" (at %1 ms)").arg(at - from, 0, 'f', 0));
                stepFrom = at;
            }
            figure(which + QStringLiteral(", to the saved panel"), ms(panel - from));
        }
        figure(which + QStringLiteral(", longest stall"), longestStall(from, nowMs()));
        figure(which + QStringLiteral(", memory after"), memoryAfter(before));
        if (save == 1)
            firstSaveMemory = residentMb();
        if (QWidget* done = visibleNamed(QStringLiteral("txDone")))
            click(done);
        else if (QWidget* cancel = visibleNamed(QStringLiteral("txCancel")))
            click(cancel);
        if (!waitInLoop([] { return visibleNamed(QStringLiteral("txFormBody")) == nullptr; }, 10s)) {
            std::fprintf(stderr, "the transaction form did not close\n");
            return 1;
        }
        waitInLoop([] { return false; }, 500ms);
    }
    figure(QStringLiteral("memory after the last save"),
           mb(residentMb()) +
               QStringLiteral(" (%1 MB from the first save, %2 MB from the first load)")
                   .arg(residentMb() - firstSaveMemory, 0, 'f', 1)
                   .arg(residentMb() - loadedMemory, 0, 'f', 1) +
               QStringLiteral("; ") + heapFigures());
    figure(QStringLiteral("peak memory"), mb(double(peakMemoryKb()) / 1024));
    return failed ? 1 : 0;
}
