#pragma once

// A small shop on the scripted service whose screens open in a shown main window with its overlay
// layer: the lists are what each area's fixture serves (members the test fills, as a rule), toasts
// stay until a test has read them, and every sheet and dialog is closed at the end.
#include "support/gtest_printers.h"
#include "support/overlay_controls.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"
#include "support/store_fixture.h"
#include "support/toast_texts.h"

#include "ui/app_button.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"

#include <QJsonArray>
#include <QTest>

#include <chrono>

namespace state_test {

class ShownShopTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        AppToast::setLifetime(std::chrono::seconds(60));
    }

    void TearDown() override
    {
        closeAllOverlays(w);
        StoreTest::TearDown();
    }

    void reload() { runSync(store->refresh()); }

    OverlayRoute* topRoute() const { return topOverlayRoute(w.layer); }

    // The body of the topmost sheet or dialog, once it is open; null when none opens.
    template <typename Body>
    Body* openBody() const
    {
        return openOverlayBody<Body>(w.layer);
    }

    // The button of the topmost sheet or dialog with this (English) label.
    AppButton* overlayButton(const QString& label) const { return topOverlayButton(w.layer, label); }

    // Presses `label` on the overlay on top once it shows; the test fails, and false comes back,
    // when it never does.
    bool press(const QString& label)
    {
        AppButton* found = nullptr;
        const bool shown =
            testing_support::spinUntil([&] { return (found = overlayButton(label)) != nullptr && found->isVisible(); });
        if (!shown) {
            ADD_FAILURE() << "no button " << label.toStdString() << " on the overlay on top";
            return false;
        }
        QTest::mouseClick(found, Qt::LeftButton);
        return true;
    }

    // The messages of the visible toasts of `tone`, oldest first.
    static QStringList toasts(ToastTone tone) { return testing_support::toastMessages(tone); }

    MainWindow w{QSize(1400, 900)};
};

}  // namespace state_test
