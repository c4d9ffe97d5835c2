#pragma once

#include "shell/section.h"
#include "ui/animated_color.h"
#include "ui/interactive.h"

#include <QString>

#include <functional>

class AvatarInitials;
class Tr;

namespace sidebar_detail {
class NameLabel;
}

// The top bar's own controls.
namespace top_bar_detail {

// Narrower than this, the search launcher shows its icon alone.
inline constexpr int kLauncherHintMinWidth = 140;
inline constexpr int kLauncherMaxWidth = 300;

// A field-like button that opens the search section; it takes no text itself.
class SearchLauncher final : public Interactive {
public:
    explicit SearchLauncher(std::function<void()> onTap, QWidget* parent = nullptr);

    bool showsHint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void onStateChanged() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    Tr* hint_;
    QWidget* chip_;
    AnimatedColor fill_;
    AnimatedColor border_;
};

// The account button: the user's avatar and name; it opens the account menu below itself.
class ProfileMenu final : public Interactive {
public:
    explicit ProfileMenu(std::function<void(Section)> onSelect, QWidget* parent = nullptr);

    void setUserName(const QString& name);
    void setSignOut(std::function<void()> signOut);
    // Whether the menu offers "Sign out": a sign-in gate is installed and a sign-out was given.
    bool offersSignOut() const;

    // Opens the menu over the window; what is chosen runs once the menu has closed.
    void open();
    // Runs the effect of a menu value ("settings", "help", "legal", "signout").
    void choose(const QString& value);

protected:
    void onStateChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(Section)> onSelect_;
    std::function<void()> signOut_;
    QString userName_;
    AvatarInitials* avatar_;
    sidebar_detail::NameLabel* name_;
    AnimatedColor fill_;
    AnimatedColor border_;
};

}  // namespace top_bar_detail
