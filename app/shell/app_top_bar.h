#pragma once

#include "shell/section.h"
#include "ui/tokens/app_sizes.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class AppIconButton;
class QHBoxLayout;

namespace top_bar_detail {
class SearchLauncher;
class ProfileMenu;
}  // namespace top_bar_detail

// The bar above the section view: the breadcrumb of the section shown, the search launcher, the
// notifications bell, help, the status badge and the account menu. It is also the window's drag
// handle, and keeps room on its right for the caption buttons while the custom frame is on.
class AppTopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = AppSizes::topBarHeight;

    explicit AppTopBar(QWidget* parent = nullptr);
    ~AppTopBar() override;

    void setState(Section section, const QString& userName, int horizontalPadding);
    // How much of the bar's right end lies beyond the window's right edge (the workspace, wider
    // than a small window, scrolls sideways): the room for the caption buttons moves left by as
    // much, so that no control lies under them whatever the scroll.
    void setHiddenRight(int pixels);
    // The profile menu's "Sign out" (and the divider above it) appear only when a sign-in gate is
    // installed (authGateBuilder() in app/shell/app_gate_host.h is set) and this callback is given.
    void setSignOut(std::function<void()> signOut);

    // The texts of the breadcrumb shown, in English: the product, the group, the section.
    QStringList breadcrumb() const { return crumbTexts_; }

signals:
    void sectionSelected(Section section);  // onSelect

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildCrumbs();
    void refreshUnread();
    void applyMargins();

    Section section_ = Section::dashboard;
    bool hasState_ = false;
    QString userName_;
    int horizontalPadding_ = 28;
    int hiddenRight_ = 0;
    QHBoxLayout* row_;
    QWidget* crumbSlot_;
    QPointer<QWidget> crumbs_;
    QStringList crumbTexts_;
    top_bar_detail::SearchLauncher* launcher_;
    AppIconButton* bell_;
    AppIconButton* help_;
    top_bar_detail::ProfileMenu* profile_;
};
