// Toasts and the snack bar.
#include "support/shown_window.h"

#include "i18n/i18n.h"
#include "ui/app_button.h"
#include "ui/app_icon_button.h"
#include "ui/count_badge.h"
#include "ui/snack_bar.h"
#include "ui/toast.h"
#include "ui/toast_lifetime.h"

#include "support/run_sync.h"

#include <QLabel>

using namespace std::chrono_literals;
using testing_support::spinUntil;

namespace {

// Reads the process-wide list rather than the widgets, oldest first, in the language now set.
QStringList messages()
{
    QStringList shown;
    for (const ToastData& t : AppToast::items())
        shown.append(t.message.shown());
    return shown;
}

// Clears the process-wide toasts between tests and restores the lifetime and its timer.
class Toasts : public ::testing::Test {
protected:
    // The starter set by holdExpiries captures this fixture, so it must be dropped before the
    // fixture is destroyed; an empty one brings the real timer back. Events left over from the
    // dismissals run here rather than in the next test.
    void TearDown() override
    {
        for (const ToastData& t : AppToast::items())
            AppToast::dismiss(t.id);
        AppToast::setLifetime(AppToast::defaultLifetime);
        setToastLifetimeStarter({});
        QCoreApplication::processEvents();
    }

    // Holds each toast's expiry, in the order the toasts were shown, for the test to run.
    void holdExpiries()
    {
        // Takes the place of the timer: nothing expires until a test calls the stored function, so
        // no test has to wait.
        setToastLifetimeStarter([this](std::chrono::milliseconds lifetime, std::function<void()> expire) {
            lifetimes.append(lifetime);
            expiries.append(std::move(expire));
        });
    }

    // Both lists grow together: index i in each belongs to the toast shown i-th, including toasts
    // that have since gone.
    QList<std::chrono::milliseconds> lifetimes;
    QList<std::function<void()>> expiries;
};

// Searches the widget tree, independently of AppToast::host(), and gives null when the window has
// no host.
ToastHost* hostOf(MainWindow& w)
{
    return w.widget.findChild<ToastHost*>();
}

}  // namespace

TEST_F(Toasts, FiveToastsLeaveTheLastFourOldestOnTopAndLateTimersAreHarmless)
{
    MainWindow w;
    // Set before the first toast, because the lifetime is handed to the starter as each one is
    // shown.
    AppToast::setLifetime(300ms);
    holdExpiries();
    for (int i = 1; i <= 5; ++i)
        AppToast::info(&w.widget, UiText(u"Toast %1").arg(i));
    EXPECT_EQ(messages(), (QStringList{"Toast 2", "Toast 3", "Toast 4", "Toast 5"}));
    const auto views = hostOf(w)->views();
    ASSERT_EQ(views.size(), 4);
    // Positions are mapped to the window so that the y values share one origin.
    for (int i = 1; i < views.size(); ++i)
        EXPECT_LT(views[i - 1]->mapTo(&w.widget, QPoint()).y(), views[i]->mapTo(&w.widget, QPoint()).y());
    EXPECT_EQ(views[0]->message(), "Toast 2");

    // A toast shown later outlives the first toast's timer, which then finds nothing to remove.
    AppToast::success(&w.widget, u"Saved");
    // Six toasts were shown, so six expiries exist although four toasts remain: pushing a toast
    // out does not take back its timer.
    ASSERT_EQ(expiries.size(), 6);
    EXPECT_EQ(lifetimes, QList<std::chrono::milliseconds>(6, 300ms));
    // These belong to toasts 1 to 5. The first two were already pushed out, so their expiries find
    // nothing; the next three remove toasts 3 to 5, and "Saved" stays.
    for (int i = 0; i < 5; ++i)
        expiries[i]();
    ASSERT_EQ(AppToast::items().size(), 1);
    EXPECT_EQ(messages(), QStringList{"Saved"});
    expiries[5]();
    EXPECT_TRUE(AppToast::items().isEmpty());
}

TEST_F(Toasts, WithoutAStarterGivenARealTimerEndsTheToast)
{
    MainWindow w;
    AppToast::setLifetime(1ms);
    AppToast::info(&w.widget, u"Brief");
    // Safe to read despite the 1 ms lifetime: the timer can fire only once the event loop runs,
    // which is in spinUntil.
    EXPECT_EQ(messages(), QStringList{"Brief"});
    ASSERT_TRUE(spinUntil([] { return AppToast::items().isEmpty(); }));
}

TEST_F(Toasts, ClosedByHandThenReachedByItsTimerLeavesTheOthers)
{
    MainWindow w;
    holdExpiries();
    AppToast::error(&w.widget, u"First");
    // New toasts go to the end of the list, so last() is the one just shown.
    const int first = AppToast::items().last().id;
    AppToast::warning(&w.widget, u"Second", u"Heads up");
    auto* close = hostOf(w)->views().first()->findChild<AppIconButton*>();
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList{"Second"});
    AppToast::dismiss(first);  // what its timer does later
    EXPECT_EQ(messages(), QStringList{"Second"});
    ASSERT_EQ(expiries.size(), 2);
    // Removal goes by id, not by position. Were it by position, this would take "Second", which is
    // now first in the list.
    expiries[0]();  // the first toast's timer fires now
    EXPECT_EQ(messages(), QStringList{"Second"});
    ASSERT_FALSE(AppToast::items().isEmpty());
    EXPECT_EQ(AppToast::items().first().title.shown(), "Heads up");
}

TEST_F(Toasts, TextsAndCloseButtonFollowTheLanguageWhileDataStaysAsTyped)
{
    I18n i18n;
    I18n::setInstance(&i18n);
    {
        // The window sits in an inner block so that its widgets are gone before the instance is
        // cleared and i18n is destroyed.
        MainWindow w;
        // A shop's item called "Deleted" is data: the tables never see it.
        AppToast::info(&w.widget, u"Saved", UiText::asIs(QStringLiteral("Deleted")));
        ToastView* view = hostOf(w)->views().first();
        auto* close = view->findChild<AppIconButton*>();
        // Collects the labels anew on each call, so the text checked is what the widgets hold
        // after the language change. The title comes before the message.
        const auto labels = [view] {
            QStringList shown;
            for (QLabel* label : view->findChildren<QLabel*>())
                shown.append(label->text());
            return shown;
        };
        EXPECT_EQ(close->accessibleName(), "Close");
        EXPECT_EQ(labels(), (QStringList{"Deleted", "Saved"}));
        i18n.setCode("hi");
        EXPECT_EQ(close->accessibleName(), QString::fromUtf8("बंद करें"));
        EXPECT_EQ(view->message(), QString::fromUtf8("सहेजा गया"));
        EXPECT_EQ(labels(), (QStringList{"Deleted", QString::fromUtf8("सहेजा गया")}));
        EXPECT_EQ(messages(), QStringList{QString::fromUtf8("सहेजा गया")});
        i18n.setCode("en");
    }
    I18n::setInstance(nullptr);
}

TEST_F(Toasts, HostLeavesWhenEmptyAndComesBack)
{
    MainWindow w;
    AppToast::info(&w.widget, u"One");
    // A QPointer turns null when the widget is destroyed, which lets the test watch the host go.
    QPointer<QWidget> host = AppToast::host();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->parentWidget(), &w.widget);
    EXPECT_EQ(host->geometry().top(), 68);
    // QRect::right() is left + width - 1, so a 20 pixel margin in a window 1200 wide gives 1179.
    EXPECT_EQ(host->geometry().right(), 1200 - 20 - 1);
    AppToast::dismiss(AppToast::items().first().id);
    // AppToast forgets the host at once, while the widget itself may go later through the event
    // loop, hence the wait below.
    EXPECT_EQ(AppToast::host(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isNull(); }));
    EXPECT_EQ(hostOf(w), nullptr);

    AppToast::info(&w.widget, u"Two");
    ASSERT_NE(AppToast::host(), nullptr);
    EXPECT_EQ(messages(), QStringList{"Two"});
}

TEST_F(Toasts, AWindowThatWentAwayTakesItsToastsWithIt)
{
    // Held by pointer so that the window can be destroyed mid-test while its toast is still
    // listed.
    auto first = std::make_unique<MainWindow>();
    AppToast::info(&first->widget, u"Old");
    first.reset();
    MainWindow second;
    AppToast::info(&second.widget, u"New");
    EXPECT_EQ(messages(), QStringList{"New"}) << "a new host starts from an empty list";
    EXPECT_EQ(AppToast::host()->parentWidget(), &second.widget);
}

TEST_F(Toasts, NoOverlayLayerShowsNothing)
{
    QWidget bare;
    bare.show();
    AppToast::error(&bare, u"Lost");
    // A null parent is accepted and shows nothing, just like a window without an overlay layer.
    AppToast::error(nullptr, u"Lost");
    EXPECT_TRUE(AppToast::items().isEmpty());
    EXPECT_EQ(bare.findChild<ToastHost*>(), nullptr);
}

TEST_F(Toasts, ActionRunsAndThenDismisses)
{
    MainWindow w;
    int undone = 0;
    AppToast::show(&w.widget, u"Entry deleted", {}, ToastTone::info, {u"Undo", [&] { ++undone; }});
    auto* action = hostOf(w)->findChild<AppButton*>();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->label(), "Undo");
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(undone, 1);
    EXPECT_TRUE(AppToast::items().isEmpty());
}

TEST_F(Toasts, ToastsStayAboveSheetsAndChromeAboveToasts)
{
    MainWindow w;
    auto* chrome = new QWidget(&w.widget);
    w.layer->addChrome(chrome);
    AppToast::info(&w.widget, u"Hello");
    auto* route = new QWidget(&w.widget);  // a widget the page adds later
    route->show();
    // A new child lands on top of its siblings, above the toasts too. The layer puts the order
    // right only when it handles the event, so the checks would be too early without this.
    QCoreApplication::processEvents();  // the layer hears of the new child
    // Among sibling widgets, a later place in children() means nearer the top.
    const auto children = w.widget.children();
    EXPECT_LT(children.indexOf(route), children.indexOf(AppToast::host()));
    EXPECT_LT(children.indexOf(AppToast::host()), children.indexOf(chrome));
}

TEST(SnackBar, FloatsAtTheBottomAndANewOneReplacesTheOld)
{
    MainWindow w;
    showSnackBar(&w.widget, u"Another change is still being saved.", 200ms);
    auto bars = w.widget.findChildren<SnackBar*>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0]->width(), 420);
    // 420 wide in 1200 spans 390 to 809, and QRect::center() rounds 599.5 down to 599.
    EXPECT_EQ(bars[0]->geometry().center().x(), 600 - 1);
    EXPECT_GT(bars[0]->y(), 700);
    showSnackBar(&w.widget, UiText::asIs(QStringLiteral("Saved")), 200ms);
    // The old bar may take a turn of the event loop to go, so the test waits for a single bar
    // before reading its text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.widget.findChildren<SnackBar*>().size() == 1; }));
    EXPECT_EQ(w.widget.findChild<SnackBar*>()->text(), "Saved");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.widget.findChildren<SnackBar*>().isEmpty(); }));
}

TEST_F(Toasts, TextsFromOutsideShowAsTyped)
{
    MainWindow w;
    AppToast::error(&w.widget, UiText::asIs(QStringLiteral("<b>Ravi</b> & <i>sons</i>")),
                    UiText::asIs(QStringLiteral("<Ravi>")));
    QStringList shown;
    for (QLabel* label : AppToast::host()->findChildren<QLabel*>()) {
        // QLabel's default format guesses whether a text is markup and would render these tags, so
        // the plain format has to be set on each label.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        shown.append(label->text());
    }
    EXPECT_TRUE(shown.contains("<b>Ravi</b> & <i>sons</i>"));
    EXPECT_TRUE(shown.contains("<Ravi>"));
}
