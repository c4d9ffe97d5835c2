#pragma once

// The account fixture (a fresh account store, session and language on a scripted service) with
// the platform doubles and a shown main window with its overlay layer, for the settings screens.
#include "support/account_fixture.h"
#include "support/gtest_printers.h"
#include "support/platform_doubles.h"
#include "support/run_sync.h"
#include "support/shown_window.h"

#include "ui/app_button.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tr.h"

#include <QStringList>

class SettingsFixture : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        doubles = testing_support::installPlatformDoubles();
    }

    void TearDown() override
    {
        closeOverlays();
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
        AccountFixture::TearDown();
    }

    void closeOverlays()
    {
        for (OverlayRoute* route : w.layer->openRoutes())
            route->close();
        testing_support::spinUntil([&] { return w.layer->openRoutes().isEmpty(); }, std::chrono::milliseconds(2000));
    }

    template <typename Pred>
    static bool waitFor(Pred pred)
    {
        return testing_support::spinUntil(pred, std::chrono::seconds(10));
    }

    // The topmost open overlay (sheet or dialog) that is not closing.
    OverlayRoute* topRoute() const
    {
        const auto routes = w.layer->openRoutes();
        for (auto it = routes.rbegin(); it != routes.rend(); ++it)
            if (!(*it)->isClosing())
                return *it;
        return nullptr;
    }

    int openOverlays() const
    {
        int open = 0;
        for (OverlayRoute* route : w.layer->openRoutes())
            open += route->isClosing() ? 0 : 1;
        return open;
    }

    // The button of the topmost overlay with this (English) label.
    AppButton* overlayButton(const QString& label) const
    {
        OverlayRoute* route = topRoute();
        if (!route)
            return nullptr;
        for (AppButton* button : route->findChildren<AppButton*>())
            if (button->label() == label)
                return button;
        return nullptr;
    }

    // The English texts of the topmost overlay's labels (a confirmation's title and message).
    QStringList overlayTexts() const
    {
        QStringList texts;
        if (OverlayRoute* route = topRoute())
            for (const Tr* label : route->findChildren<Tr*>())
                texts.append(label->english());
        return texts;
    }

    // Answers the confirmation on top, whose confirming button reads `confirmLabel`: that button,
    // or "Cancel".
    bool answerConfirmation(const QString& confirmLabel, bool yes)
    {
        if (!waitFor([&] { return overlayButton(confirmLabel) != nullptr; }))
            return false;
        overlayButton(yes ? confirmLabel : QStringLiteral("Cancel"))->activate();
        return true;
    }

    static QStringList toasts(ToastTone tone)
    {
        QStringList texts;
        for (const ToastData& toast : AppToast::items())
            if (toast.tone == tone)
                texts.append(toast.message.shown());
        return texts;
    }

    // "METHOD path" of each request since the last clearRequests(), without the "/api/app" prefix.
    QStringList sent() const
    {
        QStringList lines;
        for (const testing_support::FakeRequest& request : server.requests())
            lines.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path.mid(8));
        return lines;
    }

    // Loads a profile with these user and business objects, signed in, and forgets the requests.
    void loadProfile(QJsonObject user, QJsonObject business)
    {
        answerProfile(profileAnswer(std::move(user), std::move(business)));
        signIn();
        testing_support::runSync(store->loadProfile());
        server.clearRequests();
    }

    MainWindow w;
    testing_support::PlatformDoubles doubles;
};
