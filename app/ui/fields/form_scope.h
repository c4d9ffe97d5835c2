#pragma once

#include "i18n/ui_text.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class FormScope;

// A field that takes part in the validation of the nearest enclosing form.
class FormField : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Runs the field's validator, shows its message (or clears it) and returns it.
    virtual std::optional<UiText> validate() = 0;
    // The message shown now, if any; it follows the language.
    virtual std::optional<UiText> error() const = 0;
    // That message as it reads now.
    std::optional<QString> errorText() const;

    // Validates this field after each change the user makes (besides form-wide validation).
    void setValidateOnInput(bool on) { validateOnInput_ = on; }
    bool validatesOnInput() const { return validateOnInput_; }

signals:
    // The user changed the field's value.
    void userChanged();

protected:
    // Call after each change the user makes: validates where asked and tells the form.
    void notifyUserChange();

private:
    bool validateOnInput_ = false;
};

// A form: the fields inside `container` register with it by being there. `validate` runs every
// field's validator and shows each message; with validation on input, every change the user
// makes validates the form again, so messages come and go as the user types.
class FormScope : public QObject {
    Q_OBJECT
public:
    explicit FormScope(QWidget* container);

    // The form nearest to `widget` (its own or an ancestor's); null when there is none.
    static FormScope* of(const QWidget* widget);

    QWidget* container() const { return container_; }
    // The fields whose nearest form is this one, in the order they were created.
    QList<FormField*> fields() const;

    // True when every field is valid. Every field is validated, not only up to the first error;
    // when one is not, the keyboard focus goes to the first field in Tab order that shows its
    // message, so a refused save leads to what must be fixed.
    bool validate();
    // As validate, leaving the focus where it is (messages that follow the user's typing or a
    // change of language).
    bool recheck();
    void setValidateOnInput(bool on) { validateOnInput_ = on; }
    bool validatesOnInput() const { return validateOnInput_; }

    // A field (or another control of the form, such as a dropdown) reports a change by the user.
    void fieldChanged(QWidget* field);

signals:
    void changed();

private:
    QPointer<QWidget> container_;
    bool validateOnInput_ = false;
};
