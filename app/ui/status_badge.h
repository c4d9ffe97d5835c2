#pragma once

#include "i18n/ui_text.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/badge_tone.h"

#include <QWidget>

#include <optional>

// A coloured pill that shows a state in one of the six tones, with an optional icon or dot. Its
// label is a text to translate or data (a category, a status the service sent) shown as it is.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    StatusBadge(const UiText& label, BadgeTone tone, QWidget* parent = nullptr);

    void setLabel(const UiText& label);
    void setTone(BadgeTone tone);
    void setIcon(std::optional<AppIcon> icon);
    void setDot(bool dot);

    BadgeTone tone() const { return tone_; }
    QString shownText() const { return shown_; }
    // What stands before the label: the icon wins over the dot.
    bool showsIcon() const { return icon_.has_value(); }
    bool showsDot() const { return !icon_ && dot_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    qreal leadWidth() const;

    UiText label_;
    QString shown_;
    BadgeTone tone_;
    std::optional<AppIcon> icon_;
    bool dot_ = false;
};
