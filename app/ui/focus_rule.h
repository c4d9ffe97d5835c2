#pragma once

#include <QList>
#include <QString>

class QWidget;

// The one rule for the keyboard focus as sheets, dialogs and pages come and go: an opened one
// focuses its first field, else its primary action, else itself; a closed one hands the focus
// back to what opened it, else to the content underneath (OverlayRoute and OverlayLayer apply it).
namespace focus_rule {

// The Tab stops inside `root` (not `root` itself), in Tab order: shown, enabled, taking Tab focus.
QList<QWidget*> tabStops(const QWidget* root);

// What an opened sheet, dialog or page focuses: its first field, else its primary action; null
// when it has neither.
QWidget* entryTarget(const QWidget* root);

// Puts the Tab stops inside `groups` (each group's own stops in their present order, shown or
// not) one group after another, so that Tab follows a form's layout where its parts were built
// in another order (rows added later, a panel's header button set after its body).
void chainInOrder(const QList<QWidget*>& groups);

// Puts the Tab stops inside `container` (shown or not) right after it in the focus chain, where
// its place in the layout shows them. Qt appends a widget made later (rebuilt segments or chips, a
// slot's new content) to the end of the window's chain, where Tab reaches it last or never.
void keepInPlace(QWidget* container);

// A view that builds its content afresh on every change (a sheet's body after a reload) keeps the
// keys where they were: before it drops the old content it holds the focus that was on a control
// there (its name, and whether the keys brought it), and once the new content is in place the new
// content's stops take the old ones' place in the chain, right after `container`, and the held
// focus goes to the namesake there with the same look. Without this the new stops would come last
// in the window's chain, and the focus would fall to whatever the old one's going left it on.
struct HeldFocus {
    QString name;
    bool keyboard = false;
};
HeldFocus holdFocus(const QWidget* content);
void placeRebuilt(QWidget* container, QWidget* fresh, const HeldFocus& held);

// Focuses entryTarget(root), or `root` itself when there is none (Tab then starts at its first
// stop).
void enter(QWidget* root);

// Focuses `target`; a control shows its keyboard focus look when the last input was a key.
void give(QWidget* target);

// The control that a sheet or dialog opened from now until the next key or click came from: it
// takes the focus back when that overlay closes, rather than the widget focused at the opening.
// A table marks itself as it runs a row or a row's action, since a click on a row leaves the
// focus where it was, and an overlay may open after a wait.
void markOpener(QWidget* opener);
// The opener marked since the last key or click, handed out once; null when none.
QWidget* takeOpener();

// Follows whether the user last pressed a key or a pointer button (installed once per process).
void trackInput();
bool keyboardLast();

}  // namespace focus_rule
