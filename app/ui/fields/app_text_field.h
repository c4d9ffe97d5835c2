#pragma once

#include "i18n/ui_text.h"
#include "ui/fields/field_decoration.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/input_filter.h"

#include <QList>

#include <functional>
#include <optional>

class FieldLabel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// What kind of text a field takes (tells input methods what to offer).
enum class KeyboardType { text, number, decimal, signedDecimal, phone, email, name };

// A labelled text entry, one line or several, that takes part in its form's validation.
// The field holds its text; `changed` reports every edit by the user, `submitted` the Enter
// key of a one-line entry. Setting the text from code reports nothing. An amount (a decimal
// keyboard) that the program wrote and the user has not edited since is selected when Tab or the
// program brings the focus, so typing replaces it; a click puts the caret where it lands.
class AppTextField : public FormField {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<UiText>(const QString&)>;

    explicit AppTextField(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    // The caption and the hint in the empty entry: texts or data by type, following the language.
    void setLabel(const UiText& label);
    void setHint(const UiText& hint);
    void setHelper(const UiText& helper);
    void setRequired(bool required);
    void setValidator(Validator validator);
    void setKeyboardType(KeyboardType type);
    void setInputFilters(QList<InputFilter> filters);
    // 1 gives a one-line entry; more gives a multi-line entry that grows from `minLines`
    // (or `maxLines` when absent) up to `maxLines` lines.
    void setLines(int maxLines, std::optional<int> minLines = std::nullopt);
    // A hard limit of characters (typing stops, pasted text is cut); no counter is shown. Without
    // one, the service's limit for such a text holds (see effectiveMaxLength); text set from code
    // is never cut.
    void setMaxLength(std::optional<int> maxLength);
    // The limit typing stops at: the one set, else by the kind of text (a phone 15, an e-mail
    // address 254, a name or any other one-line text 100, several lines 1000).
    int effectiveMaxLength() const;
    void setPrefixIcon(std::optional<AppIcon> icon);
    void setPrefixText(const QString& text);
    void setSuffix(QWidget* suffix);
    void setReadOnly(bool readOnly);
    void setAutofocus(bool autofocus);

    std::optional<UiText> validate() override;
    std::optional<UiText> error() const override { return error_; }

    // The parts, for screens that need them and for tests.
    FieldLabel* fieldLabel() const { return label_; }
    FieldFrame* frame() const { return frame_; }
    QWidget* editor() const;
    QLabel* errorLabel() const;

signals:
    void changed(const QString& text);
    void submitted(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEditor();
    void onEdited();
    void refreshHint();
    void refreshDecoration();
    void refreshEditorHeight();
    void showError(std::optional<UiText> error);
    // Whether the text is an amount the program wrote and the user has not touched.
    bool selectsOnFocus() const;

    FieldLabel* label_;
    FieldFrame* frame_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    Validator validator_;
    QList<InputFilter> filters_;
    KeyboardType keyboard_ = KeyboardType::text;
    int maxLines_ = 1;
    std::optional<int> minLines_;
    std::optional<int> maxLength_;
    UiText hint_;
    std::optional<AppIcon> prefixIcon_;
    QString prefixText_;
    QWidget* suffix_ = nullptr;
    bool readOnly_ = false;
    bool autofocus_ = false;
    bool autofocusDone_ = false;
    std::optional<UiText> error_;
    QString lastText_;
    bool settingText_ = false;
    bool programText_ = false;
};
