// The program on the large shop as a user feels it, measured: run by tools/measure-large-shop,
// which starts the local service with the large shop and a fixed code, and sets MINTORA_STALL_LOG
// so that the program notes every late turn of its event loop.
//   mintora_measure_large_shop PHONE CODE
// Signs in, then prints one "figure" line per measure: the waits of clicks made during the load,
// the longest stall of the load and of each section's first show, the party picker's opening, a
// saved transaction's way into the list, and memory.
#include "program_driver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

using namespace program_driver;
using namespace std::chrono_literals;

namespace {

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

long residentKb()
{
    return memoryKb("VmRSS");
}

struct Stall {
    double lateMs;
    double endMs;
    QString labels;
};

// The stalls the program noted so far (see core/stall_watch.h).
std::vector<Stall> readStalls()
{
    std::vector<Stall> stalls;
    QFile log(qEnvironmentVariable("MINTORA_STALL_LOG"));
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return stalls;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 6 || words[0] != "stall")
            continue;
        const int colon = line.indexOf(": ");
        stalls.push_back({words[1].toDouble(), words[4].toDouble(),
                          colon < 0 ? QString() : QString::fromUtf8(line.mid(colon + 2))});
    }
    return stalls;
}

// The longest stall that ended within [fromMs, toMs], as "312 ms (labels)".
QString longestStall(double fromMs, double toMs)
{
    const Stall* longest = nullptr;
    const std::vector<Stall> stalls = readStalls();
    for (const Stall& stall : stalls) {
        if (stall.endMs >= fromMs && stall.endMs <= toMs && (!longest || stall.lateMs > longest->lateMs))
            longest = &stall;
    }
    if (!longest)
        return QStringLiteral("none over the threshold");
    return QStringLiteral("%1 ms").arg(longest->lateMs) + (longest->labels.isEmpty() ? QString() : QStringLiteral(" (") + longest->labels + QLatin1Char(')'));
}

// Clicks as the window system delivers them: posted from another thread every 50 ms, each
// handled when the window's thread next turns its event loop. Notes how long each waited.
class ClickProbe : public QObject {
public:
    static constexpr QEvent::Type kClick = QEvent::Type(QEvent::User + 71);
    struct Click : QEvent {
        explicit Click(double posted) : QEvent(kClick), postedMs(posted) {}
        double postedMs;
    };

    void start()
    {
        running_ = true;
        poster_ = std::thread([this] {
            while (running_) {
                QCoreApplication::postEvent(this, new Click(nowMs()));
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    void stop()
    {
        running_ = false;
        if (poster_.joinable())
            poster_.join();
        QCoreApplication::removePostedEvents(this, kClick);
    }
    ~ClickProbe() override { stop(); }

    // (posted, handled) in ms, in the order handled.
    std::vector<std::pair<double, double>> handled;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != kClick)
            return QObject::event(event);
        handled.emplace_back(static_cast<Click*>(event)->postedMs, nowMs());
        return true;
    }

private:
    std::atomic<bool> running_{false};
    std::thread poster_;
};

// The moment the Verify button took its click.
class VerifyWatch : public QObject {
public:
    VerifyWatch() { QApplication::instance()->installEventFilter(this); }
    ~VerifyWatch() override { QApplication::instance()->removeEventFilter(this); }
    std::function<void()> onVerify;
    double atMs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!atMs && event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()
            && watched->objectName() == QStringLiteral("otpVerify")) {
            atMs = nowMs();
            if (onVerify)
                onVerify();
        }
        return false;
    }
};

// The first paint of a widget that `matches`, in ms.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<bool(QWidget*)> matches) : matches_(std::move(matches))
    {
        QApplication::instance()->installEventFilter(this);
    }
    ~PaintWatch() override { QApplication::instance()->removeEventFilter(this); }
    double atMs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!atMs && event->type() == QEvent::Paint && watched->isWidgetType() && matches_(static_cast<QWidget*>(watched)))
            atMs = nowMs();
        return false;
    }

private:
    std::function<bool(QWidget*)> matches_;
};

bool inside(QWidget* widget, const QString& objectName)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->objectName() == objectName)
            return true;
    }
    return false;
}

bool loadedWorkspaceShown()
{
    QWidget* workspace = visibleWidget("Workspace");
    if (!workspace)
        return false;
    for (QProgressBar* bar : workspace->findChildren<QProgressBar*>()) {
        if (bar->isVisible())
            return false;
    }
    return true;
}

// Waits as the program's own event loop does, woken by each event, and reads `done` every 2 ms. A
// loop of turns with a sleep between them (the driver's waitUntil, made for tests) held every
// answer of the load back by up to a turn's sleep, about half a second over the load's thousand
// pages. Views given up with deleteLater go, as in the program.
bool waitInLoop(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    if (done())
        return true;
    QEventLoop loop;
    const QDeadlineTimer deadline(limit);
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}

void figure(const char* what, const QString& value)
{
    std::printf("%-44s %s\n", what, qPrintable(value));
    std::fflush(stdout);
}

QString ms(double value)
{
    return QStringLiteral("%1 ms").arg(value, 0, 'f', 0);
}

// The rows of the transactions table, or -1 without one.
int transactionRows()
{
    QWidget* table = visibleNamed(QStringLiteral("transactionsTable"));
    if (!table) {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == QStringLiteral("transactionsTable"))
                table = widget;
    }
    if (!table)
        return -1;
    for (QAbstractItemView* view : table->findChildren<QAbstractItemView*>())
        if (view->model())
            return view->model()->rowCount();
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() != 2 || qEnvironmentVariableIsEmpty("MINTORA_STALL_LOG")) {
        std::fprintf(stderr, "usage: MINTORA_STALL_LOG=FILE mintora_measure_large_shop PHONE CODE\n");
        return 2;
    }
    Program program;
    if (!program.open()) {
        std::fprintf(stderr, "the program did not open\n");
        return 1;
    }

    // 1. Sign-in and the load, with a click every 50 ms from the press on Verify.
    ClickProbe probe;
    VerifyWatch verify;
    verify.onVerify = [&probe] { probe.start(); };
    const QString failure = program.signIn(args.value(0), [&] { return args.value(1); });
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "signing in failed: %s\n", qPrintable(failure));
        return 1;
    }
    if (!waitInLoop(loadedWorkspaceShown, 300s)) {
        std::fprintf(stderr, "the shop never loaded\n");
        return 1;
    }
    const double loadedMs = nowMs();
    waitInLoop([] { return false; }, 3s);  // what the load leaves to do after it shows
    probe.stop();
    const double settledMs = nowMs();
    figure("Verify to the loaded workspace", ms(loadedMs - verify.atMs));
    if (!probe.handled.empty()) {
        std::vector<double> waits;
        for (const auto& [posted, handled] : probe.handled)
            waits.push_back(handled - posted);
        const double first = probe.handled.front().second - verify.atMs;
        std::sort(waits.begin(), waits.end());
        figure("Verify to the first handled click", ms(first));
        figure("clicks during the load, longest wait", ms(waits.back()) + QStringLiteral(" (median %1 ms, %2 clicks)")
                                                                        .arg(waits[waits.size() / 2], 0, 'f', 0)
                                                                        .arg(waits.size()));
    }
    figure("longest stall, load", longestStall(verify.atMs, settledMs));
    figure("peak memory after the load", QStringLiteral("%1 MB").arg(double(peakMemoryKb()) / 1024, 0, 'f', 1));

    // 2. Every section's first show.
    QWidget* sidebar = waitForWidget("AppSidebar");
    QList<QWidget*> tiles;
    for (QWidget* tile : sidebar ? sidebar->findChildren<QWidget*>() : QList<QWidget*>()) {
        if (tile->objectName().startsWith(QStringLiteral("navTile.")))
            tiles.append(tile);
    }
    std::sort(tiles.begin(), tiles.end(), [](QWidget* a, QWidget* b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    for (QWidget* tile : tiles) {
        const QString slug = tile->objectName().mid(QStringLiteral("navTile.").size());
        // The first frame of the workspace showing the section (not every section has a name).
        PaintWatch painted([slug](QWidget* w) {
            for (; w; w = w->parentWidget()) {
                if (w->inherits("Workspace"))
                    return w->property("section").toString() == slug;
            }
            return false;
        });
        const double from = nowMs();
        click(tile);
        waitInLoop([&] { return shownSection() == slug && painted.atMs > 0; }, 60s);
        const double shown = painted.atMs;
        waitInLoop([] { return false; }, 500ms);
        const QByteArray label = "first show, " + slug.toUtf8();
        figure(label.constData(), (shown > 0 ? ms(shown - from) : QStringLiteral("never painted"))
                                      + QStringLiteral(", longest stall ") + longestStall(from, nowMs()));
    }

    // 3. The transaction form: its party picker, then a save into the list.
    click(visibleNamed(QStringLiteral("navTile.transactions")));
    QWidget* add = waitForNamed(QStringLiteral("transactionsAdd"));
    if (!add) {
        std::fprintf(stderr, "no transactions hub\n");
        return 1;
    }
    click(add);
    QWidget* pickerBox = waitForNamed(QStringLiteral("partyPickerBox"));
    if (!pickerBox) {
        std::fprintf(stderr, "no party picker in the transaction form\n");
        return 1;
    }
    waitInLoop([] { return false; }, 500ms);  // the sheet's entrance
    PaintWatch listPainted([](QWidget* w) { return inside(w, QStringLiteral("partyChoiceList")); });
    double from = nowMs();
    click(pickerBox);
    waitInLoop([&] { return listPainted.atMs > 0; }, 60s);
    figure("party picker, click to the list painted",
           (listPainted.atMs > 0 ? ms(listPainted.atMs - from) : QStringLiteral("never painted")) + QStringLiteral(", longest stall ")
               + longestStall(from, nowMs()));
    auto* list = qobject_cast<QListView*>(visibleNamed(QStringLiteral("partyChoiceList")));
    if (!list || list->model()->rowCount() < 2) {
        std::fprintf(stderr, "no parties to choose\n");
        return 1;
    }
    // The first party (row 0 is the heading), chosen with the keyboard as a user may.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    waitInLoop([] { return visibleNamed(QStringLiteral("partyChoiceList")) == nullptr; }, 10s);
    QWidget* amountBox = waitForNamed(QStringLiteral("txAmount"));
    QLineEdit* amount = amountBox ? amountBox->findChild<QLineEdit*>() : nullptr;
    QWidget* save = visibleNamed(QStringLiteral("txSave"));
    if (!amount || !save) {
        std::fprintf(stderr, "no amount field or save button\n");
        return 1;
    }
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("4321"));
    waitInLoop([] { return false; }, 1s);
    const int rowsBefore = transactionRows();
    const long residentBefore = residentKb();
    from = nowMs();
    click(save);
    double visible = 0;
    waitInLoop([&] {
        if (!visible && transactionRows() == rowsBefore + 1)
            visible = nowMs();
        return visible > 0 && visibleNamed(QStringLiteral("txSavedPanel")) != nullptr;
    }, 60s);
    const double savedMs = nowMs();
    // MINTORA_MEASURE_SHOTS names a folder for what the window showed when the save never ended.
    if (visibleNamed(QStringLiteral("txSavedPanel")) == nullptr && !qEnvironmentVariableIsEmpty("MINTORA_MEASURE_SHOTS"))
        program.window()->grab().save(qEnvironmentVariable("MINTORA_MEASURE_SHOTS") + QStringLiteral("/save.png"));
    waitInLoop([] { return false; }, 2s);
    figure("save to the entry in the list", visible > 0 ? ms(visible - from) : QStringLiteral("never"));
    figure("save to the saved panel", ms(savedMs - from));
    figure("longest stall, save", longestStall(from, nowMs()));
    figure("memory after the save",
           QStringLiteral("%1 MB (%2%3 MB)")
               .arg(double(residentKb()) / 1024, 0, 'f', 1)
               .arg(residentKb() >= residentBefore ? QStringLiteral("+") : QString())
               .arg(double(residentKb() - residentBefore) / 1024, 0, 'f', 1));
    figure("peak memory", QStringLiteral("%1 MB").arg(double(peakMemoryKb()) / 1024, 0, 'f', 1));
    return 0;
}
