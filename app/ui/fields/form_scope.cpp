#include "ui/fields/form_scope.h"

void FormField::notifyUserChange()
{
    FormScope* form = FormScope::of(this);
    if (validateOnInput_ && !(form && form->validatesOnInput()))
        validate();
    emit userChanged();
    if (form)
        form->fieldChanged(this);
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
    for (FormField* field : container_->findChildren<FormField*>()) {
        if (FormScope::of(field) == this)
            mine.append(field);
    }
    return mine;
}

bool FormScope::validate()
{
    bool valid = true;
    for (FormField* field : fields()) {
        if (field->validate())
            valid = false;
    }
    return valid;
}

void FormScope::fieldChanged(QWidget*)
{
    if (validateOnInput_)
        validate();
    emit changed();
}
