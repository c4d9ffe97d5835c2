#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/badge_tone.h"

#include <QWidget>

#include <optional>

class Glyph;
class Tr;

// A full-width box with rounded corners in the colours of its tone: the tone's icon at 16 pixels
// and, beside it, the message (a text is translated; wrapping) in the tone's foreground colour. The brand
// tone looks like the neutral one. A given icon replaces the tone's; the colours stay the tone's.
// For a fixed caption a screen wrote; a failure's own text goes to InlineNotice, which shows it
// untranslated.
//
//   column->addWidget(new InlineBanner(u"Add a UPI ID in Settings to show a QR code.", BadgeTone::warning));
class InlineBanner : public QWidget {
    Q_OBJECT
public:
    InlineBanner(const UiText& message, BadgeTone tone, std::optional<AppIcon> icon = std::nullopt,
                 QWidget* parent = nullptr);

    void setMessage(const UiText& message);

    BadgeTone tone() const { return tone_; }
    AppIcon icon() const;
    Tr* messageLabel() const { return text_; }

    // The fill and the foreground a tone gives a banner.
    static BadgeToneColors colorsFor(BadgeTone tone);
    static AppIcon iconFor(BadgeTone tone);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BadgeTone tone_;
    Glyph* glyph_;
    Tr* text_;
};
