#pragma once

#include "i18n/ui_text.h"

#include <QWidget>

#include <optional>

class QLabel;
class Tr;
class QVBoxLayout;

// A field's caption above it (with a red " *" when required), and below it the field's
// message (in red, while there is one) and its help line. Each is a text or data by type and
// follows the language in place, so a message shown before a language switch reads in the new one.
class FieldLabel : public QWidget {
    Q_OBJECT
public:
    explicit FieldLabel(QWidget* parent = nullptr);

    void setLabel(const UiText& label);  // empty: no caption
    QString label() const;  // as shown
    void setRequired(bool required);
    bool isRequired() const { return required_; }
    void setHelper(const UiText& helper);  // empty: no help line
    QString helper() const { return helper_.shown(); }  // as shown
    // Hides the help line while keeping it (a date field hides it while it shows an error).
    void setHelperHidden(bool hidden);
    bool isHelperShown() const;
    // The message under the field; none hides it.
    void setError(const std::optional<UiText>& error);
    QLabel* errorLabel() const;

    // The field between caption and message; the label takes it over.
    void setChild(QWidget* child);
    QWidget* child() const { return child_; }
    // Gives the field inside its caption as its name and its message as its description, for
    // assistive technology; a field that replaces its editor calls it again.
    void nameItsField();

private:
    void refresh();

    UiText label_;
    UiText helper_;
    std::optional<UiText> error_;
    bool required_ = false;
    bool helperHidden_ = false;
    QWidget* captionRow_;
    Tr* caption_;
    QLabel* mark_;
    Tr* errorText_;
    Tr* helperText_;
    QWidget* child_ = nullptr;
    QVBoxLayout* layout_;
};
