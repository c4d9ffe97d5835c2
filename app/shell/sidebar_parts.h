#pragma once

#include "shell/nav_items.h"
#include "ui/animated_color.h"
#include "ui/interactive.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class StatusBadge;
class Tr;

// The sidebar's entries, and small pieces that the sidebar and the top bar share.
namespace sidebar_detail {

// The logo mark on a white 34 px tile with a faint brand border.
class LogoMark final : public QWidget {
public:
    explicit LogoMark(QWidget* parent = nullptr);
    bool hasImage() const { return !mark_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap mark_;
};

// One line of text from outside (a shop's or a person's name): shown exactly as given, never
// translated, cut with an ellipsis when it does not fit.
class NameLabel final : public QWidget {
public:
    NameLabel(const TextStyle& style, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // What is drawn at the current width.
    QString shownText() const;
    void setMaximumTextWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextStyle style_;
    QString text_;
    int maxTextWidth_ = QWIDGETSIZE_MAX;
};

// Between an entry's icon and its label, and between the footer's avatar and names.
inline constexpr int kLabelGap = AppSpacing::s10;

// One entry of the sidebar: icon and label, the active bar, and for the notifications entry the
// unread count.
class NavTile final : public Interactive {
public:
    NavTile(const NavItem& item, std::function<void()> onTap);

    void setActive(bool active);
    void setCollapsed(bool collapsed);

protected:
    void onStateChanged() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int iconLeft() const { return collapsed_ ? 11 : 9; }
    void refreshLabelStyle();
    void refreshBadge();
    void place();

    NavItem item_;
    Tr* label_;
    StatusBadge* badge_ = nullptr;
    bool active_ = false;
    bool collapsed_ = false;
    AnimatedColor fill_;
    AnimatedColor outline_;
    AnimatedColor glyph_;
};

}  // namespace sidebar_detail
