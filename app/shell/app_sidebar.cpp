/*
 * Draws the navigation column and eases its width. AppSidebar keeps the last state and hands the
 * new and the previous one to SidebarContent::apply(), which touches only the widgets whose values
 * differ. Presses travel the other way as signals: a tile emits sectionSelected, the two arrow
 * buttons emit toggleRequested, and nothing folds or becomes active until the owner answers with
 * setState(). The content is laid out at once for the width being headed to, while an animation
 * moves the sidebar's own width there.
 */
#include "shell/app_sidebar.h"

#include "i18n/i18n.h"
#include "shell/nav_items.h"
#include "shell/sidebar_parts.h"
#include "state/notification_center.h"
#include "ui/animated_color.h"
#include "ui/app_icon_button.h"
#include "ui/avatar_initials.h"
#include "ui/fields/field_style.h"
#include "ui/interactive.h"
#include "ui/overlay_chrome.h"
#include "ui/plain_text.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_durations.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>

namespace sidebar_detail {

namespace {

constexpr std::chrono::milliseconds kWidthAnimation = AppDurations::sidebarWidth;
constexpr int kBrandRowHeight = 60;
constexpr int kGroupGap = AppSpacing::s14;
// Room kept around the active entry when it is scrolled into sight (clear of the edge fades).
constexpr int kRevealMargin = AppSpacing::s32;

// The 1 px line along the sidebar's right edge, kept above the content that slides under it.
class EdgeLine final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::border);
    }
};

// A fade over the list's top or bottom edge while entries lie beyond it, so a list without a
// scroll bar (the rail) still shows that it scrolls.
class ScrollFade final : public QWidget {
public:
    // The fade is a child of the viewport, not of the list, so it stays at the edge while the
    // entries move beneath it. The viewport also owns it and deletes it.
    ScrollFade(QScrollArea* area, Qt::Edge edge) : QWidget(area->viewport()), area_(area), edge_(edge)
    {
        setObjectName(edge == Qt::TopEdge ? QStringLiteral("sidebarFadeTop") : QStringLiteral("sidebarFadeBottom"));
        // Presses and the wheel reach the entries under the fade.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The scroll bar keeps its value and range even when the rail's policy hides it, so these
        // signals still arrive there.
        QScrollBar* bar = area->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this] { refresh(); });
        connect(bar, &QScrollBar::rangeChanged, this, [this] { refresh(); });
        area->viewport()->installEventFilter(this);
        refresh();
    }

    void refresh()
    {
        const QWidget* viewport = area_->viewport();
        // A viewport shorter than the fade limits its height. The bottom fade starts at the
        // viewport's height less h: with a 400 px viewport and a 28 px fade, at y = 372.
        const int h = std::min(kFadeHeight, viewport->height());
        setGeometry(0, edge_ == Qt::TopEdge ? 0 : viewport->height() - h, viewport->width(), h);
        const QScrollBar* bar = area_->verticalScrollBar();
        // The top fade shows once the list has left its start, the bottom one while something
        // remains below. When everything fits, minimum, value and maximum are equal and neither
        // shows.
        setVisible(edge_ == Qt::TopEdge ? bar->value() > bar->minimum() : bar->value() < bar->maximum());
        raise();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            refresh();
        // The filter only watches: returning false lets the viewport handle its own resize.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The gradient runs from the widget's top (0.0) to its bottom (1.0). The solid end must
        // lie on the list's outer edge and the clear end towards its middle, so the two stops swap
        // places between the top and the bottom fade.
        QLinearGradient fade(0, 0, 0, height());
        QColor clear = AppColors::surface;
        clear.setAlpha(0);
        fade.setColorAt(edge_ == Qt::TopEdge ? 1.0 : 0.0, clear);
        fade.setColorAt(edge_ == Qt::TopEdge ? 0.0 : 1.0, AppColors::surface);
        painter.fillRect(rect(), fade);
    }

private:
    static constexpr int kFadeHeight = AppSpacing::s28;
    QScrollArea* area_;
    Qt::Edge edge_;
};

// The rail's stand-in for a group label: a 1 px line, 6 px in from the sides, 2 px above and below.
class RailDivider final : public QWidget {
public:
    RailDivider()
    {
        setObjectName(QStringLiteral("navGroupDivider"));
        setFixedHeight(5);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A 44 px wide divider gets a line of 44 - 12 = 32 px; under 12 px the length stops at 0
        // instead of going negative.
        painter.fillRect(QRect(6, 2, std::max(0, width() - 12), 1), AppColors::border);
    }
};

// The group's label, upper-cased after translation.
QLabel* groupLabel(NavGroup group)
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("navGroupLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(AppSpacing::s10, 0, AppSpacing::s10, AppSpacing::s6);
    applyTextStyle(label, AppText::overline());
    // The lambda keeps the English text, so each run translates from the key and upper-cases the
    // result. Upper-casing first would change the key that trText() looks up.
    const QString english = navGroupLabel(group);
    retranslate(label, [label, english] { label->setText(trText(english).toUpper()); });
    return label;
}

}  // namespace

// Everything the sidebar shows, laid out for the width the sidebar is heading to; the sidebar
// clips it while its own width eases there.
class SidebarContent final : public QWidget {
public:
    // The three build functions fill the member pointers that apply() uses without checking, so
    // they all have to run before the first apply().
    explicit SidebarContent(AppSidebar* owner) : QWidget(owner)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(buildBrandRow(owner));
        column->addWidget(buildList(owner), 1);
        column->addWidget(overlay_chrome::divider());
        column->addWidget(buildFooter(owner));
    }

    // Brings the widgets from the previous state to the new one. A null previous means nothing was
    // applied yet, and every block runs; otherwise a block runs only when a value it depends on
    // has changed, so repeated calls with an equal state cost almost nothing. The compact flag is
    // not read here, since it affects only the width, which AppSidebar sets.
    void apply(const AppSidebarState& state, const AppSidebarState* previous)
    {
        const bool collapsed = state.collapsed;
        if (!previous || previous->collapsed != collapsed) {
            const int brandPadding = collapsed ? AppSpacing::s14 : AppSpacing::s16;
            brandRow_->setContentsMargins(brandPadding, 0, brandPadding, 0);
            brandText_->setVisible(!collapsed);
            collapse_->setVisible(!collapsed);
            const int listPadding = collapsed ? AppSpacing::s10 : AppSpacing::s12;
            listColumn_->setContentsMargins(listPadding, AppSpacing::s4, listPadding, AppSpacing::s12);
            // Each group owns both a label and a divider, and the collapsed flag picks which of
            // the two shows, so folding needs no rebuild of the list.
            for (QWidget* label : std::as_const(groupLabels_))
                label->setVisible(!collapsed);
            for (QWidget* divider : std::as_const(groupDividers_))
                divider->setVisible(collapsed);
            for (NavTile* tile : std::as_const(tiles_))
                tile->setCollapsed(collapsed);
            // The rail is too narrow to give up room for a scroll bar; the wheel still scrolls it.
            scroll_->setVerticalScrollBarPolicy(collapsed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
            const int footerPadding = collapsed ? AppSpacing::s10 : AppSpacing::s14;
            footer_->setContentsMargins(footerPadding, footerPadding, footerPadding, footerPadding);
            expandedFooter_->setVisible(!collapsed);
            railFooter_->setVisible(collapsed);
        }
        if (!previous || previous->section != state.section) {
            // buildList() appends to tiles_ and sections_ together, so an index means the same
            // entry in both; keep them in step when adding entries.
            for (int i = 0; i < tiles_.size(); ++i)
                tiles_[i]->setActive(sections_[i] == state.section);
        }
        if (!previous || previous->section != state.section || previous->collapsed != collapsed) {
            // For a section without a tile, indexOf() gives -1 and value(-1) a null pointer: no
            // tile is marked and revealActive() has nothing to scroll to.
            active_ = tiles_.value(sections_.indexOf(state.section));
            revealActive();
        }
        if (!previous || previous->businessName != state.businessName) {
            avatar_->setName(state.businessName);
            railAvatar_->setName(state.businessName);
            // The rail shows no names, so its avatar carries the shop's name as a tool tip.
            railAvatar_->setToolTip(kit::plainToolTip(state.businessName));
            businessLabel_->setText(state.businessName);
        }
        if (!previous || previous->userName != state.userName)
            userLabel_->setText(state.userName);
    }

private:
    // The active entry is always in sight: when a section opens from elsewhere, when the rail
    // folds or unfolds, when the list gets shorter. Once the layout has settled.
    void revealActive()
    {
        // The zero timer lets the current round of changes finish before the scroll position is
        // computed. active_ is read when the timer fires, so several queued calls all reveal the
        // latest entry, and the context object cancels the call if this widget is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (active_ && scroll_->widget())
                scroll_->ensureWidgetVisible(active_, 0, kRevealMargin);
        });
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A change of width alone does not move the entry out of sight vertically, so only a new
        // height asks for a scroll.
        if (event->oldSize().height() != height())
            revealActive();
    }

private:
    QWidget* buildBrandRow(AppSidebar* owner)
    {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("sidebarBrand"));
        row->setFixedHeight(kBrandRowHeight);
        brandRow_ = new QHBoxLayout(row);
        brandRow_->setSpacing(0);
        auto* logo = new LogoMark;
        logo->setObjectName(QStringLiteral("sidebarLogo"));
        brandRow_->addWidget(logo, 0, Qt::AlignVCenter);

        brandText_ = new QWidget;
        auto* texts = new QVBoxLayout(brandText_);
        texts->setContentsMargins(kLabelGap, 0, 0, 0);
        texts->setSpacing(0);
        auto* name = new Tr(u"Mintora", AppText::panelTitle().withWeight(700).withColor(AppColors::brand));
        name->setElideMode(Qt::ElideRight);
        auto* tagline = new Tr(u"Business workspace", AppText::caption());
        tagline->setElideMode(Qt::ElideRight);
        texts->addWidget(name);
        texts->addWidget(tagline);
        // Expanding, with the stretch below, lets the texts take the row's free width, which puts
        // the collapse button at the right end.
        brandText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        brandRow_->addWidget(brandText_, 1, Qt::AlignVCenter);

        collapse_ = new AppIconButton(AppIcon("keyboard_double_arrow_left"), 28);
        collapse_->setObjectName(QStringLiteral("sidebarCollapse"));
        collapse_->setTooltip(u"Collapse sidebar (Ctrl+B)");
        collapse_->setOnPressed([owner] { emit owner->toggleRequested(); });
        brandRow_->addWidget(collapse_, 0, Qt::AlignVCenter);
        return row;
    }

    QWidget* buildList(AppSidebar* owner)
    {
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("sidebarEntries"));
        listColumn_ = new QVBoxLayout(list);
        listColumn_->setSpacing(0);
        bool first = true;
        for (NavGroup group : kNavGroups) {
            // A group without entries leaves no label, divider or gap. Because first is cleared
            // only after this check, the column does not begin with a gap even when the leading
            // groups are empty.
            const std::vector<NavItem> items = navItemsOf(group);
            if (items.empty())
                continue;
            if (!first)
                listColumn_->addSpacing(kGroupGap);
            first = false;
            QLabel* label = groupLabel(group);
            listColumn_->addWidget(label);
            groupLabels_.append(label);
            auto* divider = new RailDivider;
            listColumn_->addWidget(divider);
            groupDividers_.append(divider);
            for (const NavItem& item : items) {
                // Copied for the callback below: items is gone after this pass of the loop, while
                // the tile lives on.
                const Section section = item.section;
                auto* tile = new NavTile(item, [owner, section] { emit owner->sectionSelected(section); });
                listColumn_->addSpacing(AppSpacing::s1);
                listColumn_->addWidget(tile);
                listColumn_->addSpacing(AppSpacing::s1);
                tiles_.append(tile);
                sections_.append(section);
            }
        }
        // Takes up the spare height, so a short list stays at the top instead of spreading out.
        listColumn_->addStretch(1);
        scroll_ = overlay_chrome::scrollArea(list);
        scroll_->setObjectName(QStringLiteral("sidebarScroll"));
        new ScrollFade(scroll_, Qt::TopEdge);
        new ScrollFade(scroll_, Qt::BottomEdge);
        return scroll_;
    }

    QWidget* buildFooter(AppSidebar* owner)
    {
        auto* footer = new QWidget;
        footer->setObjectName(QStringLiteral("sidebarFooter"));
        footer_ = new QVBoxLayout(footer);
        footer_->setSpacing(0);

        // Both footers are built once, each with its own avatar, because a widget can sit in only
        // one layout; apply() shows the one that fits and gives both avatars the same name.
        expandedFooter_ = new QWidget;
        auto* row = new QHBoxLayout(expandedFooter_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kLabelGap);
        avatar_ = new AvatarInitials(QString(), 34);
        avatar_->setObjectName(QStringLiteral("sidebarAvatar"));
        row->addWidget(avatar_, 0, Qt::AlignVCenter);
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        businessLabel_ = new NameLabel(AppText::bodyStrong());
        businessLabel_->setObjectName(QStringLiteral("sidebarBusinessName"));
        userLabel_ = new NameLabel(AppText::caption());
        userLabel_->setObjectName(QStringLiteral("sidebarUserName"));
        names->addWidget(businessLabel_);
        names->addWidget(userLabel_);
        row->addLayout(names, 1);
        footer_->addWidget(expandedFooter_);

        railFooter_ = new QWidget;
        auto* rail = new QVBoxLayout(railFooter_);
        rail->setContentsMargins(0, 0, 0, 0);
        rail->setSpacing(AppSpacing::s8);
        auto* expand = new AppIconButton(AppIcon("keyboard_double_arrow_right"), 32);
        expand->setObjectName(QStringLiteral("sidebarExpand"));
        expand->setTooltip(u"Expand sidebar (Ctrl+B)");
        expand->setOnPressed([owner] { emit owner->toggleRequested(); });
        rail->addWidget(expand, 0, Qt::AlignHCenter);
        railAvatar_ = new AvatarInitials(QString(), 34);
        railAvatar_->setObjectName(QStringLiteral("sidebarRailAvatar"));
        rail->addWidget(railAvatar_, 0, Qt::AlignHCenter);
        footer_->addWidget(railFooter_);
        return footer;
    }

    QHBoxLayout* brandRow_ = nullptr;
    QWidget* brandText_ = nullptr;
    AppIconButton* collapse_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QList<QWidget*> groupLabels_;
    QList<QWidget*> groupDividers_;
    QList<NavTile*> tiles_;
    QList<Section> sections_;
    // Read later from the timer in revealActive(); the QPointer turns null if the tile is gone by
    // then.
    QPointer<NavTile> active_;
    QVBoxLayout* footer_ = nullptr;
    QWidget* expandedFooter_ = nullptr;
    QWidget* railFooter_ = nullptr;
    AvatarInitials* avatar_ = nullptr;
    AvatarInitials* railAvatar_ = nullptr;
    NameLabel* businessLabel_ = nullptr;
    NameLabel* userLabel_ = nullptr;
};

}  // namespace sidebar_detail

// Members are initialised in the order the class declares them, and targetWidth_ is computed from
// state_, so state_ must stay declared ahead of it. The starting state only gives the widgets
// something to show: hasState_ stays false, so the first setState() applies everything and sets
// its width without easing.
AppSidebar::AppSidebar(QWidget* parent)
    : QWidget(parent),
      state_{Section::dashboard, false, QString(), QString(), false},
      targetWidth_(widthFor(state_)),
      content_(new sidebar_detail::SidebarContent(this)),
      edge_(new sidebar_detail::EdgeLine(this)),
      widthAnimation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("appSidebar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    content_->apply(state_, nullptr);
    widthAnimation_->setDuration(int(sidebar_detail::kWidthAnimation.count()));
    widthAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    // Each step sets the real width; the resize that follows runs placeContent(), which carries
    // the edge line along.
    connect(widthAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFixedWidth(value.toInt()); });
    setFixedWidth(targetWidth_);
    placeContent();
}

AppSidebar::~AppSidebar() = default;

int AppSidebar::widthFor(const AppSidebarState& state)
{
    // Collapsed is tested first, so the rail has the same width whether or not the state is
    // compact.
    if (state.collapsed)
        return kCollapsedWidth;
    return state.compact ? kCompactWidth : kWidth;
}

const AppSidebarState& AppSidebar::state() const
{
    return state_;
}

void AppSidebar::setState(const AppSidebarState& state)
{
    const bool first = !hasState_;
    // A copy, because apply() compares it with the new state after state_ has been overwritten.
    const AppSidebarState previous = state_;
    state_ = state;
    hasState_ = true;
    content_->apply(state_, first ? nullptr : &previous);

    const int target = widthFor(state_);
    // An unchanged target leaves a running animation alone, so calls at every layout do not
    // restart the easing.
    if (target == targetWidth_ && !first)
        return;
    targetWidth_ = target;
    placeContent();
    // Without the stop, a running animation would go on setting widths on the way to the old
    // target.
    widthAnimation_->stop();
    // There is nothing to ease on the first state, while the sidebar is hidden, or when it already
    // has the width, so the width is set directly.
    if (first || !isVisible() || width() == target) {
        setFixedWidth(target);
        return;
    }
    // Easing starts from the width of this moment, not from the old target. If a fold from 240 to
    // 64 px is reversed at 150 px, the sidebar grows from 150 back to 240 without a jump.
    widthAnimation_->setStartValue(width());
    widthAnimation_->setEndValue(target);
    widthAnimation_->start();
}

void AppSidebar::placeContent()
{
    // The content keeps the width it is heading to; what does not fit yet is clipped.
    content_->setGeometry(0, 0, targetWidth_ - 1, height());
    // Placed by the current width, not the target, so the line stays on the visible edge during
    // the easing.
    edge_->setGeometry(width() - 1, 0, 1, height());
    edge_->raise();
}

void AppSidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void AppSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::surface);
}
