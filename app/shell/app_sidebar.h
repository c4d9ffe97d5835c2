#pragma once

#include "shell/section.h"
#include "ui/tokens/app_sizes.h"

#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace sidebar_detail {
class SidebarContent;
}

// What the sidebar draws: the section shown, the icon-only rail or the full column, the shop's
// and the owner's names, and the compact width.
struct AppSidebarState {
    Section section;
    bool collapsed;
    QString businessName;
    QString userName;
    bool compact;
};

// The navigation column on the left: the brand, the sections grouped as in the navigation table,
// and the shop's name. The workspace hands it its state at every layout; a change updates the
// widgets in place and a change of width eases over a short time.
class AppSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCollapsedWidth = AppSizes::sidebarRailWidth;
    static constexpr int kCompactWidth = AppSizes::sidebarCompactWidth;
    static constexpr int kWidth = AppSizes::sidebarWidth;

    explicit AppSidebar(QWidget* parent = nullptr);
    ~AppSidebar() override;

    void setState(const AppSidebarState& state);  // the workspace calls it at every layout
    const AppSidebarState& state() const;

    // The width the sidebar settles at for a state.
    static int widthFor(const AppSidebarState& state);

signals:
    void sectionSelected(Section section);  // onSelect
    void toggleRequested();  // onToggle

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContent();

    AppSidebarState state_;
    bool hasState_ = false;
    int targetWidth_;
    sidebar_detail::SidebarContent* content_;
    QWidget* edge_;
    QVariantAnimation* widthAnimation_;
};
