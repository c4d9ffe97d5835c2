/*
 * Validates the fields found under a container by searching the widget tree each time, so there is
 * no list to keep up to date. A user's change goes from notifyUserChange to the nearest form's
 * fieldChanged, which rechecks the form if asked and then emits changed.
 */
#include "ui/fields/form_scope.h"

#include "ui/focus_rule.h"

void FormField::notifyUserChange()
{
    FormScope* form = FormScope::of(this);
    // A form that validates on input rechecks this field in fieldChanged below, so validating here
    // too would run the validator twice.
    if (validateOnInput_ && !(form && form->validatesOnInput()))
        validate();
    emit userChanged();
    if (form)
        form->fieldChanged(this);
}

std::optional<QString> FormField::errorText() const
{
    const std::optional<UiText> message = error();
    return message ? std::optional<QString>(message->shown()) : std::nullopt;
}

FormScope::FormScope(QWidget* container) : QObject(container), container_(container) {}

FormScope* FormScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* form = w->findChild<FormScope*>(QString(), Qt::FindDirectChildrenOnly))
            return form;
    }
    return nullptr;
}

QList<FormField*> FormScope::fields() const
{
    QList<FormField*> mine;
    if (!container_)
        return mine;
    // The search is recursive and also finds fields of a form nested inside this one; the check
    // against the nearest form leaves those out.
    for (FormField* field : container_->findChildren<FormField*>()) {
        if (FormScope::of(field) == this)
            mine.append(field);
    }
    return mine;
}

bool FormScope::recheck()
{
    bool valid = true;
    for (FormField* field : fields()) {
        if (field->validate())
            valid = false;
    }
    return valid;
}

bool FormScope::validate()
{
    if (recheck())
        return true;
    if (!container_)
        return false;
    // The first Tab stop that belongs to a field showing its message.
    const QList<FormField*> mine = fields();
    for (QWidget* stop : focus_rule::tabStops(container_)) {
        for (FormField* field : mine) {
            // The stop may be the field itself or an editor inside it.
            if ((field == stop || field->isAncestorOf(stop)) && field->error()) {
                focus_rule::give(stop);
                return false;
            }
        }
    }
    return false;
}

void FormScope::fieldChanged(QWidget*)
{
    if (validateOnInput_)
        recheck();
    emit changed();
}
