#include "program_driver.h"

#include "host_window.h"
#include "program_end.h"
#include "support/run_sync.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <algorithm>

using namespace std::chrono_literals;
using testing_support::spinUntil;

namespace program_driver {

QWidget* visibleWidget(const char* className, QWidget* inside)
{
    const QList<QWidget*> widgets = inside ? inside->findChildren<QWidget*>() : QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (widget->inherits(className) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

QWidget* waitForWidget(const char* className, std::chrono::milliseconds limit)
{
    QWidget* found = nullptr;
    spinUntil([&] { return (found = visibleWidget(className)) != nullptr; }, limit);
    return found;
}

QWidget* visibleNamed(const QString& objectName)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

QWidget* waitForNamed(const QString& objectName, std::chrono::milliseconds limit)
{
    QWidget* found = nullptr;
    spinUntil([&] { return (found = visibleNamed(objectName)) != nullptr; }, limit);
    return found;
}

QString shownSection()
{
    QWidget* workspace = visibleWidget("Workspace");
    return workspace ? workspace->property("section").toString() : QString();
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // As the program's own event loop does, a view given up with deleteLater goes: turns of
        // processEvents alone keep every section shown so far, each at work for every store notice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

bool DemoService::start()
{
    const int port = QUrl(QStringLiteral(MINTORA_SERVICE_ORIGIN)).port(80);
    return !process_.start(QStringLiteral(MINTORA_SERVICE_BINARY), {QStringLiteral("--seed-demo")}, port).isEmpty();
}

QString DemoService::phone()
{
    static const QRegularExpression line(QStringLiteral("Demo shop: sign in with (\\d+)"));
    return line.match(process_.output()).captured(1);
}

QString DemoService::waitForCode(const QString& phone, std::chrono::milliseconds limit)
{
    const QRegularExpression line(QStringLiteral("One-time code for %1: (\\d{6})").arg(phone));
    QString code;
    spinUntil(
        [&] {
            auto matches = line.globalMatch(process_.output());
            while (matches.hasNext())
                code = matches.next().captured(1);
            return !code.isEmpty();
        },
        limit);
    return code;
}

Program::Program() = default;

Program::~Program()
{
    if (window_)
        host::endProgramWindow(*window_);
}

bool Program::open()
{
    window_ = std::make_unique<host::HostWindow>(embedding::EngineProject(QStringLiteral(MINTORA_APP_DATA)));
    if (!window_->createWindow(QStringLiteral("Mintora"), QPoint(10, 10), QSize(1280, 720)))
        return false;
    if (!spinUntil([&] { return window_->window()->isVisible(); }, 20s))
        return false;
    window_->window()->activateWindow();
    return true;
}

QWidget* Program::window() const
{
    return window_ ? window_->window() : nullptr;
}

namespace {

// The visible line edits inside `widget`, top to bottom, then left to right.
QList<QLineEdit*> lineEdits(QWidget* widget)
{
    QList<QLineEdit*> edits;
    for (QLineEdit* edit : widget->findChildren<QLineEdit*>()) {
        if (edit->isVisible())
            edits.append(edit);
    }
    std::sort(edits.begin(), edits.end(), [](QLineEdit* a, QLineEdit* b) {
        const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return edits;
}

}  // namespace

namespace {

// Types `text` into `field` once it has the focus: focus moves the page makes later (a step that
// focuses its first box on the next turn, a box that hands on to the next) happen first, so no
// key lands in a field the page is about to leave.
bool typeWhenFocused(QLineEdit* field, const QString& text)
{
    QCoreApplication::processEvents();
    if (!waitUntil([field] { return field->window()->focusWidget() == field; }, 10s))
        return false;
    QTest::keyClicks(field, text);
    return true;
}

}  // namespace

QString Program::signIn(const QString& phone, const std::function<QString()>& code,
                        const std::function<void(QWidget*)>& halfway)
{
    QWidget* login = waitForWidget("account::LoginStep");
    if (!login)
        return QStringLiteral("no login step");
    const QList<QLineEdit*> loginFields = lineEdits(login);
    if (loginFields.isEmpty())
        return QStringLiteral("no mobile field on the login step");
    QLineEdit* mobile = loginFields.first();
    mobile->setFocus();
    if (!typeWhenFocused(mobile, phone))
        return QStringLiteral("the mobile field never had the focus");
    QTest::keyClick(mobile, Qt::Key_Return);

    QWidget* codeStep = waitForWidget("account::OtpStep");
    if (!codeStep)
        return QStringLiteral("no code step");
    const QString digits = code();
    if (digits.size() != 6)
        return QStringLiteral("no code for ") + phone;
    // Each digit goes to the box the step moves the focus to by itself, once it is there.
    QList<QLineEdit*> boxes = lineEdits(codeStep);
    if (boxes.size() != 6)
        return QStringLiteral("%1 code boxes").arg(boxes.size());
    for (int i = 0; i < digits.size(); ++i) {
        if (i == digits.size() / 2 && halfway)
            halfway(codeStep);
        if (!typeWhenFocused(boxes[i], QString(digits.at(i))))
            return QStringLiteral("code box %1 never had the focus").arg(i + 1);
    }
    QString typed;
    for (QLineEdit* box : boxes)
        typed += box->text();
    if (typed != digits)
        return QStringLiteral("the code boxes hold %1 for the code %2").arg(typed, digits);
    // By its name: the button's text follows the language chosen on the sign-in page.
    QWidget* verify = codeStep->findChild<QWidget*>(QStringLiteral("otpVerify"));
    if (!verify || !verify->isVisible())
        return QStringLiteral("no \"Verify and Continue\" button");
    click(verify);
    // A bound, not a measure: with a reader on the bus, a loaded machine has taken past 20 s here.
    return waitForWidget("Workspace", std::chrono::seconds(60)) ? QString()
                                                                : QStringLiteral("no workspace after the code");
}

}  // namespace program_driver

#include <QEvent>
#include <QFile>

#include <ctime>
#include <unistd.h>

namespace program_driver {

double processAgeSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The command name may hold blanks: the fields that follow start after its ')'.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startedAfterBoot = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startedAfterBoot;
}

long memoryKb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

long peakMemoryKb()
{
    return memoryKb("VmHWM");
}

FirstFrameWatch::FirstFrameWatch(std::function<bool(QWidget*)> matches) : matches_(std::move(matches))
{
    QApplication::instance()->installEventFilter(this);
}

FirstFrameWatch::~FirstFrameWatch()
{
    QApplication::instance()->removeEventFilter(this);
}

bool FirstFrameWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (!seconds_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        matches_(static_cast<QWidget*>(watched)))
        seconds_ = processAgeSeconds();
    return false;
}

}  // namespace program_driver
