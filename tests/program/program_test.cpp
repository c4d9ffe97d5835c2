// The program end to end: the sign-in page, a sign-in with the code the service printed, the
// workspace with its sidebar and top bar, every section of the sidebar, and the sign-out.
#include "program_driver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QAbstractScrollArea>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QScrollBar>
#include <QWidget>

#include <optional>

#include <gtest/gtest.h>

using namespace program_driver;

namespace {

// Saves what the window shows when MINTORA_SCREENSHOT_DIR names a folder (tools/screenshot).
void screenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("MINTORA_SCREENSHOT_DIR");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    waitUntil([] { return false; }, std::chrono::milliseconds(400));  // let the transitions end
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// What the main window held when it was first shown: its frame, and whether the application's
// root had painted by then (off screen counts: that is how a hidden window draws its first frame).
class FirstShow final : public QObject {
public:
    FirstShow() { QCoreApplication::instance()->installEventFilter(this); }
    ~FirstShow() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::optional<QRect> frame;
    bool rootPainted = false;
    bool rootPaintedAtShow = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->inherits("MintoraApp"))
            rootPainted = true;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow() && !frame) {
            frame = widget->geometry();
            rootPaintedAtShow = rootPainted;
        }
        return false;
    }
};

}  // namespace

TEST(Program, SignsInVisitsEverySectionAndSignsOut)
{
    DemoService service;
    ASSERT_TRUE(service.start()) << "the local service did not start on the build's port:\n"
                                 << service.output().toStdString();
    Program program;
    FirstShow firstShow;
    ASSERT_TRUE(program.open());
    ASSERT_NE(waitForWidget("account::LoginStep"), nullptr);
    // No empty window at start-up: it appears with the root drawn, already at its place.
    EXPECT_TRUE(firstShow.rootPaintedAtShow);
    ASSERT_TRUE(firstShow.frame.has_value());
    EXPECT_EQ(*firstShow.frame, program.window()->geometry());
    screenshot(program.window(), QStringLiteral("01-sign-in"));
    if (!qEnvironmentVariableIsEmpty("MINTORA_SCREENSHOT_DIR")) {
        // The language dialog, as the sign-in page opens it.
        QWidget* language = waitForNamed(QStringLiteral("languageButton"));
        ASSERT_NE(language, nullptr);
        click(language);
        ASSERT_NE(waitForWidget("account::LanguageList"), nullptr);
        screenshot(program.window(), QStringLiteral("01-sign-in-language"));
        // With --language the sign-in pages are pictured in it (the account's own language
        // replaces it at sign-in, until the settings choose it again below).
        const QString signInLanguage = qEnvironmentVariable("MINTORA_SCREENSHOT_LANGUAGE");
        if (QWidget* option =
                signInLanguage.isEmpty() ? nullptr : visibleNamed(QStringLiteral("language-") + signInLanguage))
            click(option);
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : program.window(),
                            Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([] { return visibleWidget("account::LanguageList") == nullptr; }));
        if (!signInLanguage.isEmpty())
            screenshot(program.window(), QStringLiteral("01-sign-in-") + signInLanguage);
    }

    const QString phone = service.phone();
    const QString failure = program.signIn(
        phone, [&] { return service.waitForCode(phone); },
        [&](QWidget*) { screenshot(program.window(), QStringLiteral("01-sign-in-code")); });
    if (!failure.isEmpty())
        screenshot(program.window(), QStringLiteral("sign-in-failed"));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << service.output().toStdString();
    QWidget* sidebar = waitForWidget("AppSidebar");
    ASSERT_NE(sidebar, nullptr);
    EXPECT_NE(waitForWidget("AppTopBar"), nullptr);
    screenshot(program.window(), QStringLiteral("02-workspace"));

    // A language chosen in the settings' preferences, as a user does.
    const auto chooseLanguage = [&](const QString& code) {
        click(visibleNamed(QStringLiteral("navTile.settings")));
        QWidget* tabs = waitForNamed(QStringLiteral("settingsTabs"));
        ASSERT_NE(tabs, nullptr);
        QList<QWidget*> segments;
        for (QWidget* child : tabs->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->inherits("Interactive"))
                segments.append(child);
        std::sort(segments.begin(), segments.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        ASSERT_GE(segments.size(), 2);
        click(segments[1]);  // Preferences
        QWidget* change = waitForNamed(QStringLiteral("settingsChangeLanguage"));
        ASSERT_NE(change, nullptr);
        click(change);
        QWidget* option = waitForNamed(QStringLiteral("language-") + code);
        ASSERT_NE(option, nullptr);
        click(option);
        EXPECT_TRUE(waitUntil([] { return visibleWidget("account::LanguageList") == nullptr; }));
    };
    // MINTORA_SCREENSHOT_LANGUAGE (tools/screenshot --language hi) shows every section in that
    // language, once the toast that confirms the choice has left the headers it covers.
    const QString language = qEnvironmentVariable("MINTORA_SCREENSHOT_LANGUAGE");
    if (!language.isEmpty()) {
        chooseLanguage(language);
        if (!qEnvironmentVariableIsEmpty("MINTORA_SCREENSHOT_DIR"))
            waitUntil([] { return visibleWidget("ToastView") == nullptr; }, std::chrono::seconds(10));
    }

    // Scrolls the page of the section `slug` to its end (or back to its top); whether it scrolls.
    const auto scrollSection = [](const QString& slug, bool toEnd) {
        // Sections without a name of their own sit in the workspace's page, under the same scroll.
        QWidget* section = visibleNamed(QStringLiteral("section-") + slug);
        for (QWidget* at = section ? section : visibleNamed(QStringLiteral("workspacePage")); at;
             at = at->parentWidget()) {
            if (auto* scroll = qobject_cast<QAbstractScrollArea*>(at); scroll && scroll->verticalScrollBar()) {
                QScrollBar* bar = scroll->verticalScrollBar();
                if (toEnd)
                    waitUntil([bar] { return bar->maximum() > 0; }, std::chrono::milliseconds(800));  // laid out
                bar->setValue(toEnd ? bar->maximum() : 0);
                return bar->maximum() > 0;
            }
        }
        return false;
    };

    // Every entry of the sidebar, top to bottom.
    QList<QWidget*> tiles;
    for (QWidget* tile : sidebar->findChildren<QWidget*>()) {
        if (tile->objectName().startsWith(QStringLiteral("navTile.")))
            tiles.append(tile);
    }
    std::sort(tiles.begin(), tiles.end(),
              [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    EXPECT_EQ(tiles.size(), 19);
    int shot = 3;
    for (QWidget* tile : tiles) {
        const QString slug = tile->objectName().mid(QStringLiteral("navTile.").size());
        tile->ensurePolished();
        click(tile);
        EXPECT_TRUE(waitUntil([&] { return shownSection() == slug; })) << slug.toStdString();
        screenshot(program.window(), QStringLiteral("%1-%2").arg(shot++, 2, 10, QLatin1Char('0')).arg(slug));
        if (!qEnvironmentVariableIsEmpty("MINTORA_SCREENSHOT_DIR") && scrollSection(slug, true)) {
            // The rest of a long page.
            screenshot(program.window(),
                       QStringLiteral("%1-%2-lower").arg(shot - 1, 2, 10, QLatin1Char('0')).arg(slug));
            scrollSection(slug, false);
        }
        if (slug == QLatin1String("importContacts") && !qEnvironmentVariableIsEmpty("MINTORA_SCREENSHOT_DIR")) {
            // The import page once the sample contacts are previewed.
            QWidget* sample = waitForNamed(QStringLiteral("importSample"));
            ASSERT_NE(sample, nullptr);
            click(sample);
            screenshot(program.window(),
                       QStringLiteral("%1-%2-sample").arg(shot - 1, 2, 10, QLatin1Char('0')).arg(slug));
        }
    }

    if (!qEnvironmentVariableIsEmpty("MINTORA_SCREENSHOT_DIR")) {
        // The forms the sections open with their main actions (the bill editor and the product
        // form have pictures of their own: --billing, --products).
        const QList<std::pair<QString, QString>> forms{
            {QStringLiteral("customers"), QStringLiteral("partyAdd")},
            {QStringLiteral("transactions"), QStringLiteral("transactionsAdd")},
            {QStringLiteral("payments"), QStringLiteral("paymentsCollect")},
            {QStringLiteral("payments"), QStringLiteral("paymentsRecord")},
            {QStringLiteral("payments"), QStringLiteral("paymentsSchedule")},
            {QStringLiteral("reminders"), QStringLiteral("remindersNew")},
            {QStringLiteral("defaulters"), QStringLiteral("defaultersDeclare")},
        };
        for (const auto& [slug, action] : forms) {
            click(visibleNamed(QStringLiteral("navTile.") + slug));
            EXPECT_TRUE(waitUntil([&] { return shownSection() == slug; })) << slug.toStdString();
            QWidget* button = waitForNamed(action, std::chrono::seconds(5));
            EXPECT_NE(button, nullptr) << action.toStdString();
            if (!button)
                continue;
            click(button);
            EXPECT_NE(waitForWidget("OverlayRoute", std::chrono::seconds(5)), nullptr) << action.toStdString();
            screenshot(program.window(), QStringLiteral("%1-%2").arg(shot++, 2, 10, QLatin1Char('0')).arg(action));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : program.window(),
                            Qt::Key_Escape);
            EXPECT_TRUE(waitUntil([] { return visibleWidget("OverlayRoute") == nullptr; }, std::chrono::seconds(5)))
                << action.toStdString();
        }

        // A customer's ledger page, opened from its row, and the search with results. (The page
        // holds the views of sections left a moment ago until they are deleted: the shown one is
        // the visible one.)
        const auto shownInPage = []<typename W>(W*) -> W* {
            QWidget* page = visibleNamed(QStringLiteral("workspacePage"));
            for (W* widget : page ? page->findChildren<W*>() : QList<W*>())
                if (widget->isVisible())
                    return widget;
            return nullptr;
        };
        click(visibleNamed(QStringLiteral("navTile.customers")));
        EXPECT_TRUE(waitUntil([] { return shownSection() == QStringLiteral("customers"); }));
        QPointer<QTableView> customers;
        waitUntil([&] {
            customers = shownInPage(static_cast<QTableView*>(nullptr));
            return customers && customers->model() && customers->model()->rowCount() > 2;
        });
        if (customers && customers->model() && customers->model()->rowCount() > 2) {
            QTest::mouseClick(customers->viewport(), Qt::LeftButton, {},
                              customers->visualRect(customers->model()->index(2, 0)).center());
            EXPECT_NE(waitForNamed(QStringLiteral("partyLedgerPage"), std::chrono::seconds(5)), nullptr);
            screenshot(program.window(), QStringLiteral("%1-party-ledger").arg(shot++, 2, 10, QLatin1Char('0')));
        }
        click(visibleNamed(QStringLiteral("navTile.search")));
        EXPECT_TRUE(waitUntil([] { return shownSection() == QStringLiteral("search"); }));
        QPointer<QLineEdit> query;
        waitUntil([&] { return (query = shownInPage(static_cast<QLineEdit*>(nullptr))) != nullptr; },
                  std::chrono::seconds(5));
        if (query) {
            query->setFocus();
            QTest::keyClicks(query, QStringLiteral("ra"));
            waitUntil([] { return false; }, std::chrono::milliseconds(800));  // the search answers
            screenshot(program.window(), QStringLiteral("%1-search-results").arg(shot++, 2, 10, QLatin1Char('0')));
            if (query)
                query->clear();
        }

        // The settings' other tabs: the preferences and the account.
        click(visibleNamed(QStringLiteral("navTile.settings")));
        if (QWidget* tabs = waitForNamed(QStringLiteral("settingsTabs"), std::chrono::seconds(5))) {
            QList<QWidget*> segments;
            for (QWidget* child : tabs->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->inherits("Interactive"))
                    segments.append(child);
            std::sort(segments.begin(), segments.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
            for (int tab = 1; tab < segments.size(); ++tab) {
                click(segments[tab]);
                screenshot(program.window(),
                           QStringLiteral("%1-settings-tab-%2").arg(shot++, 2, 10, QLatin1Char('0')).arg(tab + 1));
            }
        }

        // The dashboard in Hindi; English again at the end.
        if (language.isEmpty())
            chooseLanguage(QStringLiteral("hi"));
        click(visibleNamed(QStringLiteral("navTile.dashboard")));
        EXPECT_TRUE(waitUntil([] { return shownSection() == QStringLiteral("dashboard"); }));
        waitUntil([] { return false; }, std::chrono::milliseconds(3000));  // the language toast leaves
        screenshot(program.window(), QStringLiteral("%1-dashboard-hi").arg(shot++, 2, 10, QLatin1Char('0')));
    }
    if (!language.isEmpty() || !qEnvironmentVariableIsEmpty("MINTORA_SCREENSHOT_DIR"))
        chooseLanguage(QStringLiteral("en"));

    // From the keyboard: the customers' "Add customer" button with its focus ring, the party form
    // it opens (its first field focused) beside the window's caption buttons, and Esc closing it.
    click(visibleNamed(QStringLiteral("navTile.customers")));
    ASSERT_TRUE(waitUntil([] { return shownSection() == QStringLiteral("customers"); }));
    QWidget* add = waitForNamed(QStringLiteral("partyAdd"));
    ASSERT_NE(add, nullptr);
    add->setFocus(Qt::TabFocusReason);
    screenshot(program.window(), QStringLiteral("%1-focused-primary-button").arg(shot++, 2, 10, QLatin1Char('0')));
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_NE(waitForNamed(QStringLiteral("partyFormBody")), nullptr);
    EXPECT_TRUE(waitUntil([] {
        QWidget* body = visibleNamed(QStringLiteral("partyFormBody"));
        return body && body->isAncestorOf(QApplication::focusWidget());
    })) << "the form opens with its first field focused";
    screenshot(program.window(),
               QStringLiteral("%1-sheet-beside-caption-buttons").arg(shot++, 2, 10, QLatin1Char('0')));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("partyFormBody")) == nullptr; }));

    QWidget* account = waitForNamed(QStringLiteral("profileMenu"));
    ASSERT_NE(account, nullptr);
    click(account);
    QWidget* signOut = waitForNamed(QStringLiteral("profileMenu.signout"));
    ASSERT_NE(signOut, nullptr);
    click(signOut);
    EXPECT_NE(waitForWidget("account::LoginStep"), nullptr);
    EXPECT_EQ(visibleWidget("Workspace"), nullptr);

    // The program ends with a dialog open: the task awaiting it ends as the window goes, touching
    // nothing of it (under the sanitizers, a task left suspended or one that reads a freed widget
    // fails the run).
    QWidget* languageButton = waitForNamed(QStringLiteral("languageButton"));
    ASSERT_NE(languageButton, nullptr);
    click(languageButton);
    EXPECT_NE(waitForWidget("account::LanguageList"), nullptr);
}

// A desktop with a display and no bus address (run by tests/support/without-session-bus.sh, ctest:
// program_without_session_bus): the sign-in lives in memory and the workspace says so. The script
// fails the run when a bus was started for the program and left behind.
TEST(ProgramWithoutBus, SignsInWithTheSessionInMemory)
{
    if (qEnvironmentVariableIsEmpty("MINTORA_NO_SESSION_BUS"))
        GTEST_SKIP() << "runs under tests/support/without-session-bus.sh (ctest: program_without_session_bus)";
    DemoService service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    Program program;
    ASSERT_TRUE(program.open());
    ASSERT_NE(waitForWidget("account::LoginStep"), nullptr);
    const QString phone = service.phone();
    const QString failure = program.signIn(phone, [&] { return service.waitForCode(phone); });
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_NE(waitForWidget("AppSidebar"), nullptr);
    const QString notice = QStringLiteral("This computer has no keyring to keep your sign-in safe");
    EXPECT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->isVisible() && widget->property("text").toString().startsWith(notice))
                return true;
        }
        return false;
    }));
}
