#pragma once

// The shop with a shown main window for the party screens, and the overlay and toast helpers
// their tests share.
#include "parties_fixture.h"

#include "support/overlay_controls.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"
#include "support/toast_texts.h"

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
        closeAllOverlays(w);
        spinUntil([&] { return w.widget.findChildren<OverlayRoute*>().isEmpty(); }, milliseconds(1000));
        ShopTest::TearDown();
    }

    static void clearToasts() { testing_support::dismissToasts(); }
    // "title: message" of each visible toast, oldest first.
    static QStringList toasts() { return testing_support::toastLines(); }

    OverlayRoute* topRoute() const { return topOverlayRoute(w.layer); }

    AppButton* overlayButton(const QString& label) const { return topOverlayButton(w.layer, label); }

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
