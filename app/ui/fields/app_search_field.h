#pragma once

#include "i18n/ui_text.h"

#include <QWidget>

#include <optional>

class ClearButton;
class FieldFrame;
class QLineEdit;

// The compact search box of list pages and pickers: a search icon, the entry and, while there
// is text, a clear button. `changed` reports every edit at once and the empty text after a
// clear; the field neither delays nor groups edits.
class AppSearchField : public QWidget {
    Q_OBJECT
public:
    explicit AppSearchField(QWidget* parent = nullptr);

    QString text() const;
    // Text set from code shows (and brings the clear button) without reporting a change.
    void setText(const QString& text);
    void setHint(const UiText& hint);
    // A fixed width; none takes the width the layout gives.
    void setWidth(std::optional<int> width);
    void setAutofocus(bool autofocus);

    QLineEdit* editor() const { return edit_; }
    ClearButton* clearButton() const { return clear_; }
    FieldFrame* frame() const { return frame_; }

signals:
    void changed(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshClear();
    void showHint();

    FieldFrame* frame_;
    QLineEdit* edit_;
    ClearButton* clear_;
    UiText hint_;
    bool autofocus_ = false;
    bool autofocusDone_ = false;
    bool decorated_ = false;
};
