#pragma once

// The help area's screens in a shown main window with the platform doubles (clipboard, launcher,
// file picker) installed: over a scripted service (HelpScreenTest) or the local service program.
#include "support/account_fixture.h"
#include "support/overlay_teardown.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"
#include "support/shown_window.h"

#include "ui/app_button.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

template <typename Fixture>
class WithHelpWindow : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        doubles = testing_support::installPlatformDoubles();
        window = std::make_unique<MainWindow>();
    }

    void TearDown() override
    {
        closeAllOverlays(*window);
        window.reset();
        Fixture::TearDown();
    }

    // The widget of type T in the topmost open sheet or dialog; null when there is none.
    template <typename T>
    T* topmost() const
    {
        const auto routes = window->layer->openRoutes();
        return routes.isEmpty() ? nullptr : routes.last()->findChild<T*>();
    }

    int openRoutes() const { return int(window->layer->openRoutes().size()); }

    // Waits until the topmost route holds a T and returns it.
    template <typename T>
    T* waitForTopmost()
    {
        testing_support::spinUntil([&] { return topmost<T>() != nullptr; });
        return topmost<T>();
    }

    // The button with this English label in the topmost route (a confirmation's buttons have no
    // object names).
    AppButton* topmostButton(const QString& label) const
    {
        const auto routes = window->layer->openRoutes();
        if (routes.isEmpty())
            return nullptr;
        for (AppButton* button : routes.last()->findChildren<AppButton*>())
            if (button->label() == label)
                return button;
        return nullptr;
    }

    static QStringList toastTexts(ToastTone tone)
    {
        QStringList texts;
        for (const ToastData& toast : AppToast::items())
            if (toast.tone == tone)
                texts.append(toast.title.isEmpty()
                                 ? toast.message.shown()
                                 : toast.title.shown() + QStringLiteral(": ") + toast.message.shown());
        return texts;
    }

    static void type(QWidget* editor, const QString& text)
    {
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    testing_support::PlatformDoubles doubles;
    std::unique_ptr<MainWindow> window;
};

// On an account store whose client talks to a scripted service.
class HelpScreenTest : public WithHelpWindow<AccountFixture> {
protected:
    // Signs in with these tickets listed by the service.
    void signInWithTickets(const QJsonArray& tickets)
    {
        answerProfile();
        server.on("GET", api("/support"), testing_support::FakeResponse::ok(ticketPage(tickets)));
        signIn();
        testing_support::runSync(store->loadProfile());
        testing_support::runSync(store->loadAccount());
        server.clearRequests();
    }
};
