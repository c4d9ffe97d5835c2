#pragma once

#include "i18n/ui_text.h"
#include "ui/tokens/badge_tone.h"

#include <QWidget>

class QLabel;

// A message box across the full width in the colours of its tone: an error icon for the danger
// tone, an information icon otherwise. The message is a text (a screen's own, or a failure's)
// that follows language changes, or data shown as it is; always plain text.
class InlineNotice : public QWidget {
    Q_OBJECT
public:
    InlineNotice(const UiText& message, BadgeTone tone, QWidget* parent = nullptr);

    void setMessage(const UiText& message);
    // What is shown: the message in the current language.
    QString message() const;
    BadgeTone tone() const { return tone_; }
    bool showsErrorIcon() const { return tone_ == BadgeTone::danger; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    UiText message_;
    BadgeTone tone_;
    QLabel* text_;
};
