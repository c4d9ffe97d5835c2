#pragma once

// The shop with a shown main window for the party screens, and the overlay and toast helpers
// their tests share.
#include "parties_fixture.h"

#include "support/shown_window.h"

#include "ui/app_button.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"

#include <QTest>

namespace parties_test {

using std::chrono::milliseconds;
using testing_support::spin;
using testing_support::spinUntil;

class ScreenTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        clearToasts();
    }

    void TearDown() override
    {
        for (OverlayRoute* route : w.layer->openRoutes())
            route->close();
        spinUntil([&] { return w.widget.findChildren<OverlayRoute*>().isEmpty(); }, milliseconds(1000));
        clearToasts();
        ShopTest::TearDown();
    }

    static void clearToasts()
    {
        for (const ToastData& toast : AppToast::items())
            AppToast::dismiss(toast.id);
    }

    // "title: message" of each visible toast, oldest first.
    static QStringList toasts()
    {
        QStringList texts;
        for (const ToastData& toast : AppToast::items())
            texts.append(toast.title.isEmpty() ? toast.message : toast.title + QStringLiteral(": ") + toast.message);
        return texts;
    }

    OverlayRoute* topRoute() const
    {
        const auto routes = w.layer->openRoutes();
        return routes.isEmpty() ? nullptr : routes.last();
    }

    // The button of the open overlay whose label is `label` (English).
    AppButton* overlayButton(const QString& label) const
    {
        OverlayRoute* route = topRoute();
        if (!route)
            return nullptr;
        for (AppButton* button : route->findChildren<AppButton*>()) {
            if (button->label() == label)
                return button;
        }
        return nullptr;
    }

    // Presses `label` on the dialog that opens; false when none opened.
    bool answerDialog(const QString& label)
    {
        if (!spinUntil([&] { return overlayButton(label) != nullptr; }, milliseconds(2000)))
            return false;
        QTest::mouseClick(overlayButton(label), Qt::LeftButton);
        return true;
    }

    MainWindow w{QSize(1400, 900)};
};

}  // namespace parties_test
