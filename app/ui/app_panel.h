#pragma once

#include "ui/app_card.h"

#include <optional>

class Tr;

// A card with a header row (title, optional subtitle, optional trailing part), a divider and a body.
class AppPanel : public AppCard {
    Q_OBJECT
public:
    AppPanel(const QString& title, QWidget* body, QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);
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
