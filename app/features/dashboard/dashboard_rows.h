#pragma once

#include "i18n/ui_text.h"
#include "ui/animated_color.h"
#include "ui/icons/app_icon.h"
#include "ui/interactive.h"
#include "ui/tokens/badge_tone.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class ElidedText;
class StatusBadge;
class Tr;

namespace dashboard {

// A rounded square in `fill` with the icon centred in `color`.
class IconTile : public QWidget {
    Q_OBJECT
public:
    IconTile(int side, qreal iconSize, QWidget* parent = nullptr);
    void setLook(AppIcon icon, QColor fill, QColor color);
    AppIcon icon() const { return icon_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal iconSize_;
    AppIcon icon_ = AppIcon("circle");
    QColor fill_;
    QColor color_;
};

// The hover grey under the pointer and a brand border with keyboard focus.
class HoverSurface : public Interactive {
    Q_OBJECT
public:
    explicit HoverSurface(QWidget* parent = nullptr);
    // The settled colours of the current state.
    QColor fillColor() const { return fill_.target(); }
    QColor borderColor() const { return border_.target(); }

protected:
    void onStateChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    AnimatedColor fill_;
    AnimatedColor border_;
};

// One row of a dashboard list: the tinted icon tile, a title over a subtitle, an optional badge
// and the value. The title is shown as given (a party's name is never looked up as a word); the
// other texts come translated or as the user typed them.
class ListRow : public HoverSurface {
    Q_OBJECT
public:
    struct Look {
        AppIcon icon;
        QColor color;
        QString title;
        UiText subtitle;
        UiText value;
        std::optional<UiText> badge;  // shown with the danger tone and a dot
    };
    explicit ListRow(QWidget* parent = nullptr);
    void setLook(const Look& look);

    IconTile* tile() const { return tile_; }
    ElidedText* title() const { return title_; }
    Tr* subtitle() const { return subtitle_; }
    Tr* value() const { return value_; }
    StatusBadge* badge() const { return badge_; }

private:
    IconTile* tile_;
    ElidedText* title_;
    Tr* subtitle_;
    StatusBadge* badge_;
    Tr* value_;
};

// An entry point: the icon (in a light green tile when `tiled`), the title with an optional
// subtitle under it, and a chevron; the whole row is pressed.
class ActionRow : public HoverSurface {
    Q_OBJECT
public:
    ActionRow(AppIcon icon, const UiText& title, bool tiled, std::function<void()> onTap, QWidget* parent = nullptr);
    // Empty hides it.
    void setSubtitle(const UiText& subtitle);
    Tr* title() const { return title_; }
    Tr* subtitle() const { return subtitle_; }

private:
    Tr* title_;
    Tr* subtitle_;
};

}  // namespace dashboard
