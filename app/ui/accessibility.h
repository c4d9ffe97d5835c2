#pragma once

#include <QString>

#include <functional>

class QAccessibleInterface;
class QLabel;
class QWidget;

// What assistive technology reads of the kit's own controls. One factory makes every interface
// the kit gives (the Qt widgets inside keep Qt's own); a control says what it is once, when it is
// made (an Interactive through its constructor, before anything can be sent about it), and
// reports its changes through the calls below. An interface reads the role and the state each
// time, so one made early never keeps what was there before.
namespace accessibility {

enum class Role {
    button,  // pressable: a push button, disabled while it has no action
    automatic,  // a button while it has an action, else a grouping (cards, tiles): the maker sets the
                // action before anything is sent about it
    radio,  // one of many
    checkBox,  // on or off
    group,  // never pressable: a grouping named by its title
    notification,  // a toast, banner or notice: spoken when it shows
    alert,  // a field's error
    page,  // a section's page: takes the focus the workspace gives it, named by its section
};

// Installs the one factory; every kit control calls it before it can be read.
void install();

// What a widget that is no Interactive is; the first call of its maker, before anything is sent
// about it.
void setRole(QWidget* widget, Role role);
// The name when it is not the widget's accessible name: read each time (follows the language).
void setNameSource(QWidget* widget, std::function<QString()> name);

// Whether a radio or check box is on; tells assistive technology when it changes.
void setChecked(QWidget* widget, bool checked);
// A pressable control's action came or went.
void actionChanged(QWidget* widget);

// A kit field: its caption (as shown), and its error while one shows.
void nameField(QWidget* field, const QString& caption, const QString& error);
// A choice shown in a field-like box changed: its value is read again.
void choiceChanged(QWidget* field);
// A value shown beside its caption (a details or settings row): named with the caption, as read
// now; the row calls it again when either text changes.
void nameValue(QLabel* value, const QLabel* caption);

// The text of a sheet's or dialog's title, and of a confirmation's question.
inline constexpr char kTitleName[] = "overlayTitle";
inline constexpr char kMessageName[] = "overlayMessage";

// Gives an overlay its barrier: its own object named `englishLabel` (translated) that closes the
// overlay when pressed and never takes the keyboard focus.
void addBarrier(QWidget* route, const QString& englishLabel);
// A sheet or dialog opened or closed: the window's readable children changed.
void overlaysChanged(QWidget* window);

// Makes interfaces for the widgets of class `className` (for features whose widgets paint what
// they show). The one factory asks these first.
using Maker = QAccessibleInterface* (*)(QWidget* widget);
void registerMaker(const char* className, Maker maker);

// The title of what holds `widget`: its panel's, its sheet's or dialog's, else its page's; what a
// table is named by.
QString titleAround(const QWidget* widget);

// The plain text of a tooltip or rich text.
QString plainText(const QString& text);

}  // namespace accessibility
