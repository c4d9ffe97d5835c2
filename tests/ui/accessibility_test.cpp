// What assistive technology reads of the kit's controls, read through Qt's accessibility
// interfaces. (Qt passes no event on without an active platform bridge, which the offscreen
// platform lacks: the states the events carry are read here, the bus check reads the rest.)
#include "support/run_sync.h"
#include "support/shown_window.h"
#include "table_rows.h"

#include "ui/app_button.h"
#include "ui/app_panel.h"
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

TEST(Accessibility, AToastAndAFieldErrorAreNamedByTheirTextWhenTheyShow)
{
    MainWindow w;
    AppToast::success(&w.widget, u"Customer added");
    ASSERT_TRUE(spinUntil([&] { return w.widget.findChild<ToastView*>() != nullptr; }));
    auto* toast = w.widget.findChild<ToastView*>();
    ASSERT_TRUE(spinUntil([&] { return toast->isVisible(); }));
    EXPECT_EQ(read(toast)->role(), QAccessible::Notification);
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
