// Side sheets, dialogs and confirmations as the screens use them.
#include "support/shown_window.h"

#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/focus_rule.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/tokens/app_colors.h"

#include "support/run_sync.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

using testing_support::runSync;
using testing_support::spinUntil;

namespace {

// Sets nothing but `owns`, leaving the other options at their defaults. The tests hand over a
// parentless object here and then count its `destroyed` signal to learn when the sheet lets go of
// it.
SideSheetOptions ownedBy(QList<QObject*> owns)
{
    SideSheetOptions options;
    options.owns = std::move(owns);
    return options;
}

// The open routes are listed in opening order, so the last one is on top. Returns null when none
// is open; the tests that dereference the result directly do so only after opening an overlay.
OverlayRoute* topRoute(MainWindow& w)
{
    const auto open = w.layer->openRoutes();
    return open.isEmpty() ? nullptr : open.last();
}

}  // namespace

TEST(SideSheet, BarrierEscAndCloseButtonCompleteWithoutValueAndReleaseOwnsOnceAfterTheSlide)
{
    enum class Way { barrier, escape, closeButton };
    // Each way of closing gets its own window, model and counter, so a release left over from one
    // pass can't be counted in the next.
    for (Way way : {Way::barrier, Way::escape, Way::closeButton}) {
        MainWindow w;
        int released = 0;
        auto* model = new QObject;
        QObject::connect(model, &QObject::destroyed, [&] { ++released; });
        // `body` turns null when the label is deleted, which gives the test a signal for the end
        // of the sheet's content without touching a dead widget.
        QPointer<QLabel> body;
        auto task = showSideSheet<QString>(
            &w.widget, [&](QWidget*) { return body = new QLabel(QStringLiteral("Party form")); }, u"Add customer", 520,
            ownedBy({model}));
        auto* sheet = w.widget.findChild<SideSheet*>();
        ASSERT_NE(sheet, nullptr);
        // The geometry and the barrier click below are only meaningful once the slide has ended;
        // before that the sheet is still to the right of its place.
        ASSERT_TRUE(spinUntil([&] { return topRoute(w)->progress() >= 1.0; }));
        const QPointer<OverlayRoute> route = topRoute(w);
        // The sheet is docked at the right edge over the full height: in a window 1200 wide its
        // left edge is at 1200 - 520 = 680. The barrier click at x = 100 therefore falls well
        // outside it.
        EXPECT_EQ(sheet->geometry(), QRect(1200 - 520, 0, 520, 800));

        if (way == Way::barrier)
            QTest::mouseClick(topRoute(w), Qt::LeftButton, {}, QPoint(100, 400));
        else if (way == Way::escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);

        // The caller gets its answer as soon as the close is asked for, while the sheet is still
        // sliding out. That is why `released` must still be 0 here and becomes 1 only after the
        // body is gone.
        EXPECT_EQ(runSync(std::move(task)), std::nullopt);
        EXPECT_EQ(released, 0) << "owned objects live until the sheet has slid out";
        ASSERT_TRUE(spinUntil([&] { return body.isNull(); }));
        EXPECT_EQ(released, 1);
        ASSERT_TRUE(spinUntil([&] { return route.isNull(); }));  // the route itself is gone
        EXPECT_EQ(released, 1);
    }
}

TEST(SideSheet, BodyAndFooterCloseWithTheirOwnValue)
{
    MainWindow w;
    SideSheetOptions options;
    options.subtitle = UiText::asIs(QStringLiteral("Walk-in customer"));
    // The builder receives a widget of the sheet, which the Save button keeps so that its handler
    // can name the overlay to close. The value passed is a QString because the task was opened as
    // `showSideSheet<QString>`.
    options.actionsBuilder = [](QWidget* sheet) {
        auto* save = new AppButton(u"Save", AppButtonVariant::primary, AppButtonSize::md);
        save->setOnPressed([sheet] { closeOverlay(sheet, QStringLiteral("saved")); });
        return QList<QWidget*>{new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md), save};
    };
    auto task = showSideSheet<QString>(
        &w.widget, [](QWidget*) { return new QLabel(QStringLiteral("Body")); }, u"Edit party", 480, std::move(options));
    auto* sheet = w.widget.findChild<SideSheet*>();
    ASSERT_NE(sheet->footer(), nullptr);
    const auto buttons = sheet->footer()->findChildren<AppButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->label(), "Cancel");
    // `findChildren` follows the order of the object tree, not positions on screen, so the order
    // in the list doesn't prove the order in the row; the x coordinates do.
    EXPECT_LT(buttons[0]->x(), buttons[1]->x()) << "in the order returned";
    auto* subtitle = sheet->findChild<QLabel*>(QStringLiteral("overlaySubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), "Walk-in customer");
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(runSync(std::move(task)), "saved");
}

// The sheet is wider than the window on purpose. It keeps its 940 px and stays docked right, so
// its left part hangs out of the window: x ends at 800 - 940 = -140. Starting one sheet width
// further right gives -140 + 940 = 800, exactly the window's right edge.
TEST(SideSheet, KeepsItsExactWidthInANarrowWindowAndSlidesIn)
{
    MainWindow w(QSize(800, 600));
    auto task = showSideSheet<int>(
        &w.widget, [](QWidget*) { return new QLabel; }, u"Statement", 940);
    auto* sheet = w.widget.findChild<SideSheet*>();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(sheet->x(), 800) << "starts one sheet width to the right of its place";
    QList<int> path;
    // The condition is also the sampler: each poll records the sheet's x before testing for the
    // end, so `path` holds the positions in time order up to the final one.
    ASSERT_TRUE(spinUntil([&] {
        path.append(sheet->x());
        return topRoute(w)->progress() >= 1.0;
    }));
    // The bound is 20 ms under the animation's length because the clock starts only after the
    // sheet has been opened.
    EXPECT_GE(clock.elapsed(), 200) << "slides over 220 ms";
    // Read backwards, the positions must not decrease, which means that read forwards they never
    // increase. Equal neighbours are fine, as two polls may fall within one animation step.
    EXPECT_TRUE(std::is_sorted(path.rbegin(), path.rend())) << "moves only leftwards";
    EXPECT_EQ(sheet->width(), 940);
    EXPECT_EQ(sheet->x(), 800 - 940);
    w.widget.resize(1000, 700);
    // After the resize the right edge is still the anchor, so x becomes 1000 - 940 = 60, and the
    // height follows the window to 700.
    EXPECT_EQ(sheet->geometry(), QRect(1000 - 940, 0, 940, 700));
    closeOverlay(sheet, 5);
    EXPECT_EQ(runSync(std::move(task)), 5);
}

// Where each part of an overlay is when it is first painted, relative to the overlay's frame.
struct FirstPaints : QObject {
    // While this is null the filter records nothing. The test can thus install the filter before
    // the overlay exists and start the recording by setting the frame.
    QWidget* frame = nullptr;
    // The keys are plain pointers that `moved()` dereferences, so it must be called while the
    // overlay's widgets are still alive, that is, before the overlay is closed.
    QHash<QWidget*, QRect> first;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        // `isAncestorOf` is false for the widget itself, hence the separate test for the frame.
        // The ancestor check also guards `mapTo`, which requires the frame to be a parent of the
        // widget. Widgets already recorded are skipped, so later repaints don't overwrite the
        // first position.
        if (e->type() == QEvent::Paint && w && frame && (w == frame || frame->isAncestorOf(w)) && !first.contains(w))
            first.insert(w, QRect(w->mapTo(frame, QPoint()), w->size()));
        // Returning false lets the event go on to its widget; the filter only watches.
        return false;
    }
    // The parts drawn first elsewhere or in another size than where they settled.
    QStringList moved() const
    {
        // Compares each recorded rectangle with where the widget is now, both measured from the
        // frame. As the frame moves along with its content, a sheet's slide doesn't count as
        // movement, but a part that was laid out again does.
        QStringList out;
        for (auto it = first.begin(); it != first.end(); ++it) {
            const QRect now(it.key()->mapTo(frame, QPoint()), it.key()->size());
            if (now != it.value())
                out << QStringLiteral("%1 %2 first %3,%4 %5x%6 now %7,%8 %9x%10")
                           .arg(QString::fromLatin1(it.key()->metaObject()->className()), it.key()->objectName())
                           .arg(it.value().x())
                           .arg(it.value().y())
                           .arg(it.value().width())
                           .arg(it.value().height())
                           .arg(now.x())
                           .arg(now.y())
                           .arg(now.width())
                           .arg(now.height());
        }
        return out;
    }
};

// A sheet or a dialog is drawn from its first frame in its final width, its content laid out as it
// settles (long wrapped texts, a row of buttons, a window narrower than the sheet's usual room):
// only the sheet's slide and the dialog's fade change between the first frame and the last.
TEST(SideSheet, TheFirstFrameHasTheFinalLayout)
{
    // Builds content whose height depends on its width: labels that wrap and a row of buttons. If
    // the overlay were first laid out in another width, the lines would break differently and the
    // parts below would shift, which `moved()` would report.
    const auto body = [] {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        for (int i = 0; i < 6; ++i) {
            auto* text = new QLabel(
                QStringLiteral("A long wrapped line of the report's summary that takes more than one line %1").arg(i));
            text->setWordWrap(true);
            column->addWidget(text);
        }
        auto* row = new QHBoxLayout;
        for (const char* label : {"WhatsApp reminder", "Call", "Ledger", "Copy report"})
            row->addWidget(
                new AppButton(UiText(QString::fromLatin1(label)), AppButtonVariant::secondary, AppButtonSize::md));
        column->addLayout(row);
        return box;
    };
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "dialog" : "sheet");
        MainWindow w(QSize(960, 540));
        FirstPaints paints;
        // Installed on the application, the filter sees the paint events of all widgets, including
        // those created later by the overlay.
        qApp->installEventFilter(&paints);
        // The optional lets either branch create the task in place, and the end of the loop moves
        // it out to be awaited.
        std::optional<QCoro::Task<std::optional<int>>> task;
        if (dialog)
            task.emplace(showAppDialog<int>(&w.widget, body(), u"Defaulter report", 640));
        else
            task.emplace(showSideSheet<int>(
                &w.widget, [&](QWidget*) { return body(); }, u"Defaulter report", 640));
        // Setting the frame starts the recording. It happens right after opening and before the
        // event loop is spun below, so the overlay's first frame isn't missed.
        paints.frame =
            dialog ? static_cast<QWidget*>(w.widget.findChild<AppDialog*>()) : w.widget.findChild<SideSheet*>();
        ASSERT_NE(paints.frame, nullptr);
        // Taken before the animation has run, to be compared with the settled width later.
        const int width = paints.frame->width();
        ASSERT_TRUE(spinUntil([&] { return topRoute(w)->progress() >= 1.0; }));
        QCoreApplication::processEvents();  // the last frame's paints
        // Recording stops before the overlay is closed, so the closing animation can't add
        // entries.
        qApp->removeEventFilter(&paints);
        // Guards the check on `moved()`, which would also be empty if nothing had been recorded.
        // The six labels and four buttons make ten, so more than ten takes in the surrounding
        // parts too.
        EXPECT_GT(paints.first.size(), 10) << "the parts were painted";
        // If the frame itself was never painted, `value` returns a null rectangle of size 0 x 0,
        // and the comparison fails as well.
        EXPECT_EQ(paints.first.value(paints.frame).size(), paints.frame->size());
        EXPECT_EQ(paints.frame->width(), width);
        EXPECT_EQ(width, 640);
        // Joined into one string so that a failure prints each part that moved with its first and
        // its present rectangle.
        EXPECT_EQ(paints.moved().join("\n").toStdString(), "");
        closeOverlay(paints.frame);
        EXPECT_EQ(runSync(std::move(*task)), std::nullopt);
    }
}

TEST(SideSheet, WithoutAWindowNothingOpensAndOwnsAreReleased)
{
    int released = 0;
    auto* model = new QObject;
    QObject::connect(model, &QObject::destroyed, [&] { ++released; });
    // With a null parent the task still completes, without a value, and the model is deleted
    // although no sheet ever took it over. There is no slide to wait for, so the release is
    // checked right after the task.
    EXPECT_EQ(runSync(showSideSheet<int>(
                  nullptr, [](QWidget*) { return new QLabel; }, u"x", 400, ownedBy({model}))),
              std::nullopt);
    EXPECT_EQ(released, 1);
}

TEST(ConfirmDialog, EnterConfirmsAndEveryOtherCloseIsFalse)
{
    enum class Way { enter, cancel, escape, barrier, confirmClick };
    const std::pair<Way, bool> cases[] = {{Way::enter, true},
                                          {Way::confirmClick, true},
                                          {Way::cancel, false},
                                          {Way::escape, false},
                                          {Way::barrier, false}};
    // The outcome is a plain bool, so a dismissal can't be told from Cancel: Esc and the barrier
    // must both come out as false.
    for (auto [way, expected] : cases) {
        MainWindow w;
        // Asked for by a press, as every confirmation is: Enter answers it at once.
        std::optional<QCoro::Task<bool>> asking;
        {
            // The press object lives only for this block: it is in force while the dialog opens
            // and gone before the test sends any input. `asking` is declared outside so that the
            // task outlives the block.
            const focus_rule::UserPress press;
            asking.emplace(showConfirmDialog(&w.widget,
                                             {.title = u"Delete party?",
                                              .message = u"Entries stay in the ledger.",
                                              .confirmLabel = u"Delete",
                                              .danger = true}));
        }
        auto task = std::move(*asking);
        const auto buttons = topRoute(w)->findChildren<AppButton*>();
        ASSERT_EQ(buttons.size(), 2);
        // Cancel comes first and the confirming button second. The label checks below secure this
        // order, which the rest of the test relies on.
        AppButton* cancel = buttons[0];
        AppButton* confirm = buttons[1];
        EXPECT_EQ(cancel->label(), "Cancel");
        EXPECT_EQ(confirm->label(), "Delete");
        EXPECT_EQ(confirm->variant(), AppButtonVariant::danger);
        EXPECT_TRUE(confirm->hasFocus()) << "the confirming button takes the focus";
        switch (way) {
        // The key goes to whichever widget has the focus, not to `confirm` by name, so this also
        // depends on the dialog having placed the focus properly.
        case Way::enter: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
        case Way::confirmClick: QTest::mouseClick(confirm, Qt::LeftButton); break;
        case Way::cancel: QTest::mouseClick(cancel, Qt::LeftButton); break;
        case Way::escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
        // A point near the window's corner, away from the dialog's centred card, so the route
        // itself receives the click.
        case Way::barrier: QTest::mouseClick(topRoute(w), Qt::LeftButton, {}, QPoint(10, 10)); break;
        }
        EXPECT_EQ(runSync(std::move(task)), expected) << int(way);
    }
}

TEST(ConfirmDialog, PlainConfirmationIsPrimaryAnd420Wide)
{
    MainWindow w;
    auto task = showConfirmDialog(
        &w.widget, {.title = u"Mark as paid?", .message = u"The bill will be closed.", .confirmLabel = u"Mark paid"});
    OverlayRoute* route = topRoute(w);
    const auto buttons = route->findChildren<AppButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[1]->variant(), AppButtonVariant::primary);
    // The width is read from the button's direct parent. `window()` gives the top-level widget, so
    // a dialog opened as a window of its own would yield null here and stop the test.
    QWidget* card = buttons[1]->window() == &w.widget ? buttons[1]->parentWidget() : nullptr;
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->width(), 420);
    // Closing the route directly passes no value, which the confirmation turns into false.
    route->close();
    EXPECT_FALSE(runSync(std::move(task)));
}

TEST(AppDialog, WithoutActionsHasNoFooterAndOneDivider)
{
    MainWindow w;
    auto task = showAppDialog<int>(&w.widget, new QLabel(QStringLiteral("Preview")), u"Receipt", 480);
    auto* dialog = w.widget.findChild<AppDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->footer(), nullptr);
    // Without a footer only one divider is left. A dialog with actions has two, as the next test
    // checks.
    EXPECT_EQ(dialog->findChildren<QWidget*>(QStringLiteral("overlayDivider")).size(), 1);
    EXPECT_EQ(dialog->width(), 480);
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    EXPECT_EQ(runSync(std::move(task)), std::nullopt);
}

TEST(AppDialog, ActionsMakeAFooterAndTheBodyClosesWithAValue)
{
    MainWindow w;
    auto* body = new QLabel(QStringLiteral("Pick a unit"));
    auto* choose = new AppButton(u"Use kg", AppButtonVariant::primary, AppButtonSize::md);
    // The button names itself as the widget inside the overlay. It has no parent yet when the
    // handler is set, but the handler runs only on a press, when the button is already in the
    // dialog's footer.
    choose->setOnPressed([choose] { closeOverlay(choose, QStringLiteral("kg")); });
    AppDialogOptions options;
    options.subtitle = u"Units";
    options.actions = {choose};
    auto task = showAppDialog<QString>(&w.widget, body, u"Unit", 400, std::move(options));
    auto* dialog = w.widget.findChild<AppDialog*>();
    ASSERT_NE(dialog->footer(), nullptr);
    EXPECT_EQ(dialog->findChildren<QWidget*>(QStringLiteral("overlayDivider")).size(), 2);
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(runSync(std::move(task)), "kg");
}

TEST(AppDialog, TallBodyScrollsInsideAFrameOfAtMost720)
{
    MainWindow w(QSize(1400, 1000));
    auto* body = new QWidget;
    body->setMinimumHeight(1500);
    auto task = showAppDialog<int>(&w.widget, body, u"Terms", 600);
    auto* dialog = w.widget.findChild<AppDialog*>();
    ASSERT_NE(dialog->scrollArea(), nullptr);
    // The window is 1000 high, so margins of 32 px would leave 1000 - 64 = 936. The height stops
    // at 720 all the same, which shows that the limit is the frame's own; the 1500 px body has to
    // scroll.
    EXPECT_EQ(dialog->height(), 720);
    EXPECT_GT(dialog->scrollArea()->verticalScrollBar()->maximum(), 0);

    // In a small window the dialog keeps 32 px from every edge.
    w.widget.resize(500, 500);
    // Now the window is the tighter limit in both directions: 500 - 2 * 32 = 436, less than the
    // 600 px asked for and the 720 px cap.
    EXPECT_EQ(dialog->geometry(), QRect(32, 32, 436, 436));
    topRoute(w)->close();
    EXPECT_EQ(runSync(std::move(task)), std::nullopt);
}

TEST(AppDialog, ShortBodyMakesAShortDialog)
{
    MainWindow w;
    auto task = showAppDialog<int>(&w.widget, new QLabel(QStringLiteral("One line")), u"Note", 400);
    auto* dialog = w.widget.findChild<AppDialog*>();
    // The 720 px are a maximum and not a fixed height: a single line of text must leave the frame
    // far below it.
    EXPECT_LT(dialog->height(), 250);
    topRoute(w)->close();
    // The value doesn't matter here; the task is run to its end before the window is destroyed.
    runSync(std::move(task));
}

TEST(AppDialog, AllFourCornersAreRoundWithTheBorderRunningAroundThem)
{
    for (const bool withActions : {false, true}) {
        SCOPED_TRACE(withActions ? "with a footer" : "without a footer");
        MainWindow w;
        AppDialogOptions options;
        if (withActions)
            options.actions = {new AppButton(u"Done", AppButtonVariant::primary, AppButtonSize::md)};
        // The default: the body in a scroll area, which reaches down to the bottom corners.
        auto task =
            showAppDialog<int>(&w.widget, new QLabel(QStringLiteral("English")), u"Language", 440, std::move(options));
        // The fade has to be over before the picture is taken, because a half transparent card
        // would mix with the page behind it and change the grays measured below.
        ASSERT_TRUE(spinUntil([&] { return topRoute(w) && topRoute(w)->progress() >= 1.0; }));
        auto* dialog = w.widget.findChild<AppDialog*>();
        const QImage shot = w.widget.grab().toImage();
        // `geometry()` is relative to the dialog's parent. Using it as a position in the picture
        // relies on that parent starting at the window's top left corner, and on one image pixel
        // for each widget pixel.
        const QRect box = dialog->geometry();
        // A corner's outermost pixel lies outside the curve: the dimmed page shows there, not the
        // white card.
        const int white = qGray(AppColors::surface.rgb());
        // QRect's corner points are the last pixels inside the rectangle, so each sample belongs
        // to the dialog's own box. The margin of 40 gray levels separates the dimmed page from the
        // card: with a surface at 255 the pixel must be below 215.
        for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            EXPECT_LT(qGray(shot.pixel(corner)), white - 40) << corner.x() << "," << corner.y();
        // The border follows the curve: crossing each bottom corner along its diagonal meets a
        // pixel of the (light) border, not only the white card.
        for (const QPoint corner : {box.bottomLeft(), box.bottomRight()}) {
            // The walk goes up and towards the middle: from a bottom left corner at (100, 500),
            // step 3 samples (103, 497); from a bottom right corner the x shrinks instead.
            const int inward = corner.x() == box.left() ? 1 : -1;
            int darkest = 255;
            for (int step = 1; step <= 6; ++step)
                darkest = std::min(darkest, qGray(shot.pixel(corner + QPoint(inward * step, -step))));
            EXPECT_LT(darkest, white - 8) << corner.x() << "," << corner.y();
        }
        topRoute(w)->close();
        runSync(std::move(task));
    }
}
