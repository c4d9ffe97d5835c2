#pragma once

#include "ui/tokens/badge_tone.h"

#include <QWidget>

class QLabel;

// A message box across the full width in the colours of its tone: an error icon for the danger
// tone, an information icon otherwise. The message is an English text (a screen's own, or a
// failure's) shown through the translations and followed across language changes; always plain
// text.
class InlineNotice : public QWidget {
    Q_OBJECT
public:
    InlineNotice(const QString& message, BadgeTone tone, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    // What is shown: the message in the current language.
    QString message() const;
    BadgeTone tone() const { return tone_; }
    bool showsErrorIcon() const { return tone_ == BadgeTone::danger; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QString english_;
    BadgeTone tone_;
    QLabel* text_;
};
