/*
 * Times what a user sees and waits for, from paint events, mouse presses and a log named by
 * MINTORA_STALL_LOG. The watches install themselves as filters on the application object, note
 * times as events pass and let the events go on to their receivers. Functions that look back, such
 * as the longest stall between two moments, read the log afresh on each call and compare its times
 * with nowMs(), so the log must keep the same clock. Waiting runs a nested event loop, which keeps
 * paints and clicks flowing while a condition is polled. The load's clicks come from a second
 * thread, while the window's thread notes their arrival.
 */
#include "measure_watches.h"

#include "program_driver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <ctime>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace std::chrono_literals;

namespace program_driver {

// The monotonic clock does not jump when the wall clock is set, so differences stay true. 12 s and
// 345600000 ns give 12345.6.
double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

double residentMb()
{
    return double(memoryKb("VmRSS")) / 1024;
}

QString heapFigures()
{
#if defined(__GLIBC__)
    // Blocks mapped on their own (hblkhd) are not part of uordblks, so both are added to get the
    // memory in use.
    const struct mallinfo2 heap = mallinfo2();
    return QStringLiteral("heap %1 MB in use, %2 MB free")
        .arg(double(heap.uordblks + heap.hblkhd) / (1 << 20), 0, 'f', 1)
        .arg(double(heap.fordblks) / (1 << 20), 0, 'f', 1);
#else
    return QString();
#endif
}

namespace {

// Gives an empty list if the file cannot be opened, so callers then find no stalls and no events.
QList<QByteArray> stallLogLines()
{
    QFile log(qEnvironmentVariable("MINTORA_STALL_LOG"));
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return log.readAll().split('\n');
}

// lateMs is the stall's length and endMs the clock time at which it ended; its start is not kept.
struct Stall {
    double lateMs;
    double endMs;
    QString labels;
};

// The stalls the program noted so far: "stall 312 ms ending 8123456 ms: labels".
std::vector<Stall> readStalls()
{
    std::vector<Stall> stalls;
    for (const QByteArray& line : stallLogLines()) {
        const QList<QByteArray> words = line.split(' ');
        // The example line without labels splits into exactly six words, the fewest that make
        // words[4], the end time, safe to read. The empty piece after the file's last newline is
        // dropped here too.
        if (words.size() < 6 || words[0] != "stall")
            continue;
        const int colon = line.indexOf(": ");
        stalls.push_back(
            {words[1].toDouble(), words[4].toDouble(), colon < 0 ? QString() : QString::fromUtf8(line.mid(colon + 2))});
    }
    return stalls;
}

}  // namespace

// Returns the first such event's time, or 0 if it is not logged yet, which lets a caller poll
// until the result is non-zero.
double loggedEventMs(const QString& event)
{
    // "event first list page at 8123456 ms"
    const QByteArray prefix = "event " + event.toUtf8() + " at ";
    for (const QByteArray& line : stallLogLines()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).split(' ').value(0).toDouble();
    }
    return 0;
}

// Both bounds are inclusive, and the match latest in the file wins; 0 means none fell in the span.
double lastLoggedEventMs(const QString& event, double fromMs, double toMs)
{
    const QByteArray prefix = "event " + event.toUtf8() + " at ";
    double last = 0;
    for (const QByteArray& line : stallLogLines()) {
        if (!line.startsWith(prefix))
            continue;
        const double at = line.mid(prefix.size()).split(' ').value(0).toDouble();
        if (at >= fromMs && at <= toMs)
            last = at;
    }
    return last;
}

QString longestStall(double fromMs, double toMs)
{
    const std::vector<Stall> stalls = readStalls();
    const Stall* longest = nullptr;
    for (const Stall& stall : stalls) {
        // A stall belongs to the span it ends in: one of 300 ms ending 10 ms after fromMs counts
        // in full. On a tie the earlier line is kept.
        if (stall.endMs >= fromMs && stall.endMs <= toMs && (!longest || stall.lateMs > longest->lateMs))
            longest = &stall;
    }
    if (!longest)
        return QStringLiteral("none over the threshold");
    return QStringLiteral("%1 ms").arg(longest->lateMs) +
        (longest->labels.isEmpty() ? QString() : QStringLiteral(" (") + longest->labels + QLatin1Char(')'));
}

// With a condition that stays false this is a plain pause that keeps the window alive, and it
// returns false. The condition runs many times, so it must bear being repeated.
bool waitInLoop(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    if (done())
        return true;
    QEventLoop loop;
    const QDeadlineTimer deadline(limit);
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Deletions asked for with deleteLater() outside this nested loop could otherwise be held
        // back until it ends, and a wait for a widget to go would run to its limit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    // Asked once more, since the loop may have ended by the deadline.
    return done();
}

// Returns an empty string on success, otherwise the reason. The window exists only after open(),
// so the resize must follow it.
QString openForMeasures(Program& program, const RealPointer& pointer)
{
    if (!program.open())
        return QStringLiteral("the program did not open");
    program.window()->resize(1280, 960);
    if (!pointer.usable())
        return QStringLiteral("the display offers no XTest: no real clicks");
    return {};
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

bool inside(QWidget* widget, const QString& objectName)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->objectName() == objectName)
            return true;
    }
    return false;
}

double realClick(RealPointer& pointer, QWidget* widget)
{
    // Noted before the click is sent, so a wait measured from it includes the click's own
    // delivery.
    const double sent = nowMs();
    pointer.click(widget->mapToGlobal(widget->rect().center()));
    return sent;
}

PaintWatch::PaintWatch(std::function<bool(QWidget*)> matches) : matches_(std::move(matches))
{
    QApplication::instance()->installEventFilter(this);
}

PaintWatch::~PaintWatch()
{
    QApplication::instance()->removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Only the first match counts, as a non-zero atMs ends the search. The time is taken before
    // the widget handles the paint.
    if (!atMs && event->type() == QEvent::Paint && watched->isWidgetType() && matches_(static_cast<QWidget*>(watched)))
        atMs = nowMs();
    return false;
}

namespace {

// The widgets (by object name) that hold each section's rows or figures. A section not named
// here shows neither: its page is its content.
const QHash<QString, QStringList>& sectionContent()
{
    static const QHash<QString, QStringList> content{
        {QStringLiteral("dashboard"), {QStringLiteral("dashboardKpi")}},
        {QStringLiteral("ledger"), {QStringLiteral("partyTable")}},
        {QStringLiteral("customers"), {QStringLiteral("partyTable")}},
        {QStringLiteral("suppliers"), {QStringLiteral("partyTable")}},
        {QStringLiteral("transactions"), {QStringLiteral("transactionsTable")}},
        {QStringLiteral("bills"), {QStringLiteral("documentsTable")}},
        {QStringLiteral("estimates"), {QStringLiteral("documentsTable")}},
        {QStringLiteral("products"), {QStringLiteral("productsTable"), QStringLiteral("productsGrid")}},
        {QStringLiteral("defaulters"), {QStringLiteral("defaultersTable")}},
        {QStringLiteral("payments"), {QStringLiteral("paymentsTable")}},
        {QStringLiteral("reminders"), {QStringLiteral("remindersTable")}},
        {QStringLiteral("insights"), {QStringLiteral("insightsKpi")}},
        {QStringLiteral("reports"), {QStringLiteral("reportsPartyTable"), QStringLiteral("reportsEntriesTable")}},
        {QStringLiteral("search"), {QStringLiteral("searchBrowse")}},
        {QStringLiteral("help"), {QStringLiteral("faqList")}},
    };
    return content;
}

// The workspace `widget` is in shows the section `slug`.
bool inSectionShown(QWidget* widget, const QString& slug)
{
    // The nearest Workspace decides. Sections share table names (partyTable serves three), so a
    // table's name alone would not tell which one is shown.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->inherits("Workspace"))
            return w->property("section").toString() == slug;
    }
    return false;
}

// Content with rows holds a table that has some, or shows its empty state.
bool showsRows(QWidget* content)
{
    const QList<QAbstractItemView*> views = content->findChildren<QAbstractItemView*>();
    auto* own = qobject_cast<QAbstractItemView*>(content);
    if (views.isEmpty() && !own)
        return true;  // figures
    if (own && own->model() && own->model()->rowCount() > 0)
        return true;
    for (QAbstractItemView* view : views) {
        if (view->isVisible() && view->model() && view->model()->rowCount() > 0)
            return true;
    }
    for (QWidget* child : content->findChildren<QWidget*>()) {
        if (child->inherits("EmptyState") && child->isVisible())
            return true;
    }
    return false;
}

}  // namespace

// content_ is looked up with the member slug_, as the parameter has been moved from; slug_ must
// therefore stay declared before content_.
SectionContentWatch::SectionContentWatch(QString slug) : slug_(std::move(slug)), content_(sectionContent().value(slug_))
{
    QApplication::instance()->installEventFilter(this);
}

SectionContentWatch::~SectionContentWatch()
{
    QApplication::instance()->removeEventFilter(this);
}

bool SectionContentWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (atMs || event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    auto* painted = static_cast<QWidget*>(watched);
    if (!inSectionShown(painted, slug_))
        return false;
    if (content_.isEmpty()) {
        // The page: anything below the workspace's section area.
        for (QWidget* w = painted; w; w = w->parentWidget()) {
            if (w->objectName() == QStringLiteral("workspacePage")) {
                atMs = nowMs();
                break;
            }
        }
        return false;
    }
    for (QWidget* w = painted; w; w = w->parentWidget()) {
        if (content_.contains(w->objectName())) {
            // A table painted while still empty leaves atMs at 0, so a later paint, once rows or
            // the empty state are there, can still set it.
            if (showsRows(w))
                atMs = nowMs();
            break;
        }
    }
    return false;
}

LoadClicks::LoadClicks()
{
    QApplication::instance()->installEventFilter(this);
}

LoadClicks::~LoadClicks()
{
    stop();
    QApplication::instance()->removeEventFilter(this);
}

void LoadClicks::aimAt(QPoint global)
{
    x_ = global.x();
    y_ = global.y();
}

// Must not be called again before stop(): assigning over a joinable std::thread ends the program.
void LoadClicks::start()
{
    running_ = true;
    sender_ = std::thread([this] {
        RealPointer pointer;
        if (!pointer.usable()) {
            std::fprintf(stderr, "no XTest on the display: no clicks during the load\n");
            return;
        }
        // Clicks wait for two things: the first list page in the log, and a target, as a negative
        // x_ means none is set. Once found, the page's time is kept and the log is no longer read.
        while (running_ && (firstPageMs_ == 0 || x_ < 0)) {
            if (firstPageMs_ == 0)
                firstPageMs_ = loggedEventMs(QStringLiteral("first list page"));
            std::this_thread::sleep_for(2ms);
        }
        while (running_) {
            {
                // Recorded before the click goes out, so its press cannot be noted in taken_ ahead
                // of its entry here. The lock is released before the click and the sleep, leaving
                // the window's thread free to record.
                const std::lock_guard locked(lock_);
                sent_.push_back(nowMs());
            }
            pointer.click(QPoint(x_, y_));
            std::this_thread::sleep_for(50ms);
        }
    });
}

// Joining ensures the thread no longer touches this object. A second call, as from the destructor,
// finds nothing to join.
void LoadClicks::stop()
{
    running_ = false;
    if (sender_.joinable())
        sender_.join();
}

std::vector<std::pair<double, double>> LoadClicks::clicks() const
{
    const std::lock_guard locked(lock_);
    std::vector<std::pair<double, double>> pairs;
    // Paired by position: the first press taken answers the first sent. With five sent and three
    // taken, three pairs come back and the last two clicks are left out.
    for (size_t i = 0; i < taken_.size() && i < sent_.size(); ++i)
        pairs.emplace_back(sent_[i], taken_[i]);
    return pairs;
}

bool LoadClicks::eventFilter(QObject* watched, QEvent* event)
{
    // Once per press: at the window, before it goes to the widget under the pointer.
    if (event->type() == QEvent::MouseButtonPress && event->spontaneous() && watched->isWindowType()) {
        const std::lock_guard locked(lock_);
        taken_.push_back(nowMs());
    }
    return false;
}

}  // namespace program_driver
