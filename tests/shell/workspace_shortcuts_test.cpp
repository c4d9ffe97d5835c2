/*
 * Checks which keys the workspace takes as its own and which it leaves alone. A table first tests
 * the plain mapping from key and modifiers to an action; the fixture tests then send key events to
 * a shown workspace and read the section and sidebar state. They cover the awkward receivers too:
 * a text field with its own key bindings, a held key, an open dialog and a separate window.
 */
#include "workspace_fixture.h"

#include "shell/workspace_shortcuts.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_route.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>

using namespace workspace_test;

namespace {

// A bare dialog over the window with one text field inside.
class TestRoute final : public OverlayRoute {
public:
    // The field is a child of the route and is deleted with it. The zero duration leaves no time
    // to wait for when the dialog opens or closes.
    explicit TestRoute(OverlayLayer* layer)
        : OverlayRoute(layer, Look{QColor(0, 0, 0, 80), QStringLiteral("Dismiss"), std::chrono::milliseconds(0), {}}),
          field(new QLineEdit(this))
    {}
    QLineEdit* field;

protected:
    // The field fills the fixed content rectangle whatever value is passed in, and initialFocus()
    // hands it the focus on opening, which the dialog test waits for.
    void layoutContent(qreal) override { field->setGeometry(contentRect()); }
    QRect contentRect() const override { return QRect(100, 100, 300, 40); }
    QWidget* initialFocus() override { return field; }
};

class WorkspaceKeys : public WorkspaceTest {
protected:
    // A field inside the current section view, with the focus.
    QLineEdit* focusedField(Workspace& ws)
    {
        auto* field = new QLineEdit(ws.sectionView());
        // A child added to a parent that is already visible stays hidden until shown, and a hidden
        // widget cannot hold the focus, so show() comes before setFocus().
        field->show();
        field->setFocus();
        EXPECT_TRUE(spinUntil([field] { return field->hasFocus(); }));
        return field;
    }
};

}  // namespace

TEST(WorkspaceKeyAction, CtrlAloneWithMainRowDigitsKAndB)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        // nullopt means the key is not the workspace's.
        std::optional<WorkspaceKeyAction> action;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Ctrl must be the sole modifier: Ctrl+4 gives bills, while adding Shift, Alt, Meta or the
    // keypad flag gives nothing. Shift+4 is listed as both Key_4 and Key_Dollar because some
    // keyboard layouts report the shifted symbol instead of the digit.
    const Case cases[] = {
        {Qt::Key_1, ctrl, WorkspaceKeyAction{Section::dashboard}},
        {Qt::Key_4, ctrl, WorkspaceKeyAction{Section::bills}},
        {Qt::Key_9, ctrl, WorkspaceKeyAction{Section::reports}},
        {Qt::Key_0, ctrl, std::nullopt},
        {Qt::Key_4, ctrl | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_Dollar, ctrl | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_4, ctrl | Qt::KeypadModifier, std::nullopt},
        {Qt::Key_4, ctrl | Qt::AltModifier, std::nullopt},
        {Qt::Key_4, ctrl | Qt::MetaModifier, std::nullopt},
        {Qt::Key_4, Qt::NoModifier, std::nullopt},
        {Qt::Key_K, ctrl, WorkspaceKeyAction{Section::search}},
        {Qt::Key_K, ctrl | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_B, ctrl, WorkspaceKeyAction{std::nullopt, true}},
        {Qt::Key_B, Qt::AltModifier, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workspaceKeyAction(c.key, c.modifiers), c.action) << c.key << " " << c.modifiers.toInt();
}

TEST_F(WorkspaceKeys, DigitsOpenTheFirstNineSections)
{
    Workspace& ws = openShown();
    QTest::keyClick(&ws, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(ws.state().section(), Section::bills);
    QTest::keyClick(&ws, Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(ws.state().section(), Section::reports);
    // The section is reports by now, so if either form of 4 below were accepted it would move to
    // bills and show up.
    QTest::keyClick(&ws, Qt::Key_0, Qt::ControlModifier);
    QTest::keyClick(&ws, Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&ws, Qt::Key_4, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(ws.state().section(), Section::reports);
    // The list of reported sections also catches a key that moved away and back, which the final
    // section alone would hide.
    EXPECT_EQ(reported, (QList<Section>{Section::bills, Section::reports}));
}

TEST_F(WorkspaceKeys, CtrlKReachesSearchFromATextField)
{
    Workspace& ws = openShown(Section::customers);
    QLineEdit* field = focusedField(ws);
    field->setText("Ravi");
    // QLineEdit can bind Ctrl+K to deleting up to the end of the line. With the cursor at 0 that
    // would wipe the whole text, so an unchanged "Ravi" proves the field did not act.
    field->setCursorPosition(0);
    // A binding of the view itself (or of the field's key scheme) does not get the key first.
    int viewShortcut = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), ws.sectionView());
    // With this context the shortcut also covers the field, a child of the view, so it really
    // competes for the key and a count of 0 means it lost.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&viewShortcut] { ++viewShortcut; });

    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(ws.state().section(), Section::search);
    EXPECT_EQ(field->text(), "Ravi") << "the field did not treat Ctrl+K as its own";
    EXPECT_EQ(viewShortcut, 0);
}

TEST_F(WorkspaceKeys, CtrlBTogglesAndFiresOnRepeat)
{
    Workspace& ws = openShown();
    EXPECT_FALSE(ws.state().collapsed());
    QTest::keyClick(&ws, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(ws.state().collapsed());

    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    // Built by hand because keyClick cannot mark a press as auto-repeat, which the last argument
    // does here. sendEvent delivers at once, so the state can be read right after: the two repeats
    // take the sidebar from collapsed to expanded and back.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(target, &repeat);
    EXPECT_FALSE(ws.state().collapsed());
    QApplication::sendEvent(target, &repeat);
    EXPECT_TRUE(ws.state().collapsed());
}

TEST_F(WorkspaceKeys, ADialogOrAWidgetOutsideKeepsItsKeys)
{
    Workspace& ws = openShown(Section::customers);
    auto* route = new TestRoute(OverlayLayer::install(&ws));
    route->open();
    ASSERT_TRUE(spinUntil([route] { return route->field->hasFocus(); }));
    // Any of these three keys would leave a trace if it got through: 4 opens bills, K opens search
    // and B collapses the sidebar.
    QTest::keyClick(route->field, Qt::Key_4, Qt::ControlModifier);
    QTest::keyClick(route->field, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(route->field, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(ws.state().section(), Section::customers);
    EXPECT_FALSE(ws.state().collapsed());
    route->close();
    // Lets work queued by closing the dialog run before the second half begins.
    QCoreApplication::processEvents();

    // A window of its own with no parent, so the workspace is not among its ancestors. It must be
    // active before it can take the focus.
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    elsewhere.setFocus();
    QTest::keyClick(&elsewhere, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(ws.state().section(), Section::customers);
}
