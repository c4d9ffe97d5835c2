#pragma once

#include "i18n/ui_text.h"
#include "ui/app_card.h"
#include "ui/icons/app_icon.h"

class Tr;

// A key figure: icon tile and label, the value, and a caption line (a blank line without one, so
// cards line up); pressable with an action, when an outward arrow shows at the end of the label row.
// The value is data, shown as it is (UiText::asIs(formatMoney(total))).
class KpiCard : public AppCard {
    Q_OBJECT
public:
    KpiCard(const UiText& label, const UiText& value, AppIcon icon, const QColor& accent, QWidget* parent = nullptr);

    void setValue(const UiText& value);
    void setCaption(const UiText& caption);
    void setOnTapped(std::function<void()> onTap);
    // The icon's colour and its tile's tint.
    void setAccent(const QColor& accent);
    QColor accent() const;

    bool showsArrow() const;
    Tr* valueLabel() const { return value_; }
    Tr* captionLabel() const { return caption_; }

private:
    Tr* label_;
    Tr* value_;
    Tr* caption_;
    QWidget* arrow_;
    QWidget* glyph_ = nullptr;
};
