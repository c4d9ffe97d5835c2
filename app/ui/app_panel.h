#pragma once

#include "i18n/ui_text.h"
#include "ui/app_card.h"

#include <optional>

class Tr;

// A card with a header row (title, optional subtitle, optional trailing part), a divider and a body.
// Title and subtitle are texts, or data shown as it is.
class AppPanel : public AppCard {
    Q_OBJECT
public:
    AppPanel(const UiText& title, QWidget* body, QWidget* parent = nullptr);

    void setSubtitle(const UiText& subtitle);
    void setTrailing(QWidget* trailing);
    void setBodyPadding(QMargins padding);

    Tr* titleLabel() const { return title_; }
    Tr* subtitleLabel() const { return subtitle_; }

private:
    Tr* title_;
    Tr* subtitle_;
    QWidget* trailingHost_;
    QWidget* bodyHost_;
};
