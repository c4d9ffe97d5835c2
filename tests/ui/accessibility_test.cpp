// What assistive technology reads of the kit's controls, read through Qt's accessibility
// interfaces. (Qt passes no event on without an active platform bridge, which the offscreen
// platform lacks: the states the events carry are read here, the bus check reads the rest; where
// the events matter, a listener stands in for the bridge.)
#include "support/accessibility_listener.h"
#include "support/run_sync.h"
#include "support/shown_window.h"
#include "table_rows.h"

#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/app_stepper.h"
#include "ui/app_switch.h"
#include "ui/breadcrumbs.h"
#include "ui/fields/app_text_field.h"
#include "ui/overlay_route.h"
#include "ui/side_sheet.h"
#include "ui/table/app_table.h"
#include "ui/table/table_view.h"
#include "ui/toast.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

using testing_support::spinUntil;

namespace {

QAccessibleInterface* read(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

}  // namespace

TEST(Accessibility, APressableControlWithoutItsActionIsADisabledPushButtonUntilItGetsOne)
{
    Host host;
    auto* button = host.add(new AppButton(u"Continue", AppButtonVariant::primary, AppButtonSize::md));
    host.show();
    QAccessibleInterface* iface = read(button);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Continue"));
    EXPECT_TRUE(iface->state().disabled);
    EXPECT_TRUE(iface->actionInterface()->actionNames().isEmpty());

    int pressed = 0;
    button->setOnPressed([&] { ++pressed; });
    // The same interface: the role was fixed when it was made, and the state follows.
    EXPECT_EQ(read(button), iface);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_FALSE(iface->state().disabled);
    EXPECT_TRUE(iface->state().focusable);
    ASSERT_EQ(iface->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, 1);
}

// With a reader listening before they are made, the kit's controls are heard as what they are from
// their first event on (a name or an action sent from a constructor came before the role): links
// and the steps that go back are push buttons with Press, the other steps groupings, a switch a
// check box.
TEST(Accessibility, ControlsMadeWhileAReaderListensAreHeardAsWhatTheyAreFromTheirFirstEvent)
{
    testing_support::AccessibilityListener listener;
    Host host;
    auto* crumbs = host.add(new Breadcrumbs({UiText(u"Mintora"), UiText(u"Khata"), UiText(u"Parties")}, [](int) {}));
    auto* stepper =
        host.add(new AppStepper({UiText(u"Customer"), UiText(u"Report details"), UiText(u"Confirm")}, 1, [](int) {}));
    auto* toggle = host.add(new AppSwitch(true, [](bool) {}));
    host.show();
    const QStringList press{QAccessibleActionInterface::pressAction()};
    struct Case {
        const char* what;
        QWidget* widget;
        QAccessible::Role role;
        QStringList actions;
    };
    const Case cases[] = {
        {"first link", crumbs->pressableItem(0), QAccessible::Button, press},
        {"second link", crumbs->pressableItem(1), QAccessible::Button, press},
        {"completed step", stepper->stepWidget(0), QAccessible::Button, press},
        {"current step", stepper->stepWidget(1), QAccessible::Grouping, {}},
        {"step ahead", stepper->stepWidget(2), QAccessible::Grouping, {}},
        {"switch", toggle, QAccessible::CheckBox, {QAccessibleActionInterface::toggleAction()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(listener.firstRole(c.widget).has_value()) << "nothing was heard of it";
        EXPECT_EQ(*listener.firstRole(c.widget), c.role);
        EXPECT_EQ(read(c.widget)->role(), c.role);
        EXPECT_EQ(read(c.widget)->actionInterface()->actionNames(), c.actions);
    }
}

TEST(Accessibility, APanelIsAGroupingNamedByItsTitleNeverAButton)
{
    Host host;
    auto* panel = host.add(new AppPanel(u"Recent payments", new QLabel(QStringLiteral("Nothing yet"))));
    host.show();
    QAccessibleInterface* iface = read(panel);
    EXPECT_EQ(iface->role(), QAccessible::Grouping);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Recent payments"));
    EXPECT_TRUE(iface->actionInterface() == nullptr || iface->actionInterface()->actionNames().isEmpty());
    EXPECT_FALSE(iface->state().focusable);
}

TEST(Accessibility, ATablesCellsAndHeadingsReadTheirTextAndTheSortOrder)
{
    using namespace table_test;
    Host host;
    auto* table = host.add(new AppTable<Row>(columns(), {{"Meena", 50, 1}, {"Arjun", 20, 2}}));
    table->setInitialSort(0, true);
    host.show();
    QAccessibleInterface* iface = read(table->view());
    ASSERT_NE(iface, nullptr);
    QAccessibleTableInterface* grid = iface->tableInterface();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 2);
    // Sorted by name: Arjun first.
    EXPECT_EQ(grid->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Arjun"));
    EXPECT_EQ(grid->cellAt(0, 2)->text(QAccessible::Name), QStringLiteral("20"));
    EXPECT_EQ(grid->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("Meena"));
    EXPECT_EQ(grid->columnDescription(0), QStringLiteral("Name, sorted ascending"));
    EXPECT_EQ(grid->columnDescription(1), QStringLiteral("Note"));
    EXPECT_EQ(grid->columnDescription(2), QStringLiteral("Amount"));
}

// Heard from their first event as what they are, also with a reader listening before they are made.
TEST(Accessibility, AToastAndAFieldErrorAreNamedByTheirTextWhenTheyShow)
{
    testing_support::AccessibilityListener listener;
    MainWindow w;
    AppToast::success(&w.widget, u"Customer added");
    ASSERT_TRUE(spinUntil([&] { return w.widget.findChild<ToastView*>() != nullptr; }));
    auto* toast = w.widget.findChild<ToastView*>();
    ASSERT_TRUE(spinUntil([&] { return toast->isVisible(); }));
    EXPECT_EQ(read(toast)->role(), QAccessible::Notification);
    EXPECT_EQ(listener.firstRole(toast), QAccessible::Notification);
    EXPECT_EQ(read(toast)->text(QAccessible::Name), QStringLiteral("Customer added"));

    auto* field = new AppTextField(&w.widget);
    field->setLabel(UiText::asIs(QStringLiteral("Customer name")));
    field->show();
    QWidget* editor = field->editor();
    EXPECT_EQ(read(editor)->text(QAccessible::Name), QStringLiteral("Customer name"));
    field->setValidator([](const QString& text) -> std::optional<UiText> {
        return text.isEmpty() ? std::optional<UiText>(UiText(u"Customer name is required")) : std::nullopt;
    });
    field->validate();
    QLabel* error = field->errorLabel();
    ASSERT_TRUE(error->isVisible());
    EXPECT_EQ(read(error)->role(), QAccessible::AlertMessage);
    EXPECT_EQ(listener.firstRole(error), QAccessible::AlertMessage);
    EXPECT_EQ(read(error)->text(QAccessible::Name), QStringLiteral("Customer name is required"));
    // While it shows, the message is the field's description.
    EXPECT_EQ(read(editor)->text(QAccessible::Description), QStringLiteral("Customer name is required"));
    AppToast::dismiss(AppToast::items().value(0).id);
}

TEST(Accessibility, ASheetIsADialogNamedByItsTitleOverAPageLeftOutOfTheWindow)
{
    MainWindow w;
    auto* page = new AppButton(u"Add customer", AppButtonVariant::primary, AppButtonSize::md, &w.widget);
    page->setOnPressed([] {});
    page->show();
    QAccessibleInterface* window = read(&w.widget);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_GE(window->indexOfChild(read(page)), 0);

    openSideSheet(&w.widget, [](QWidget*) { return new QLabel(QStringLiteral("Party form")); }, u"Add customer", 520,
                  {});
    ASSERT_TRUE(spinUntil([&] { return !w.layer->openRoutes().isEmpty(); }));
    OverlayRoute* route = w.layer->openRoutes().last();
    QAccessibleInterface* dialog = read(route);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("Add customer"));
    EXPECT_TRUE(dialog->state().modal);

    // The barrier: its own object, pressable, never a focus stop.
    QAccessibleInterface* barrier = nullptr;
    for (int i = 0; i < dialog->childCount(); ++i) {
        if (dialog->child(i)->text(QAccessible::Name) == QStringLiteral("Close panel"))
            barrier = dialog->child(i);
    }
    ASSERT_NE(barrier, nullptr);
    EXPECT_FALSE(barrier->state().focusable);
    EXPECT_EQ(barrier->object()->property("focusPolicy").toInt(), int(Qt::NoFocus));
    EXPECT_NE(barrier->object(), route);

    // Only the sheet is readable while it is open; the page comes back when it closes.
    EXPECT_LT(window->indexOfChild(read(page)), 0);
    EXPECT_GE(window->indexOfChild(dialog), 0);
    route->close();
    EXPECT_GE(window->indexOfChild(read(page)), 0);
    ASSERT_TRUE(spinUntil([&] { return w.layer->openRoutes().isEmpty(); }));
}
