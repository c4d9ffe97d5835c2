#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/badge_tone.h"

#include <QWidget>

class Tr;

namespace defaulters {

// A notice with a title: a box in the tone's soft colour with a faint border of its strong colour,
// a 20-pixel icon and the semi-bold title in the strong colour, the message below in dark grey.
// Title and message are captions (translated); a message built from data is set already translated.
class ReportBanner : public QWidget {
    Q_OBJECT
public:
    ReportBanner(AppIcon icon, BadgeTone tone, const QString& title, const QString& message, QWidget* parent = nullptr);

    void setMessage(const UiText& message);
    Tr* titleLabel() const { return title_; }
    Tr* messageLabel() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BadgeTone tone_;
    Tr* title_;
    Tr* message_;
};

}  // namespace defaulters
