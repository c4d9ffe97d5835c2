/*
 * Lays out one row with the breadcrumbs, the search launcher, the bell, the help button, a status
 * badge and the account menu. The controls do not switch sections themselves: they emit
 * sectionSelected(), and the owner tells the bar what is shown through setState(), which rebuilds
 * the breadcrumbs and marks the bell or help button. The unread count takes its own path, from the
 * notification centre's changed signal to the bell's badge.
 */
#include "shell/app_top_bar.h"

#include "shell/nav_items.h"
#include "shell/top_bar_parts.h"
#include "shell/window_chrome.h"
#include "state/notification_center.h"
#include "ui/app_icon_button.h"
#include "ui/breadcrumbs.h"
#include "ui/focus_rule.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// The 1 px by 24 px line before the account button.
class BarSeparator final : public QWidget {
public:
    BarSeparator() { setFixedSize(1, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::border);
    }
};

}  // namespace

AppTopBar::AppTopBar(QWidget* parent)
    : QWidget(parent),
      row_(new QHBoxLayout(this)),
      crumbSlot_(new QWidget),
      launcher_(new top_bar_detail::SearchLauncher([this] { emit sectionSelected(Section::search); })),
      bell_(new AppIconButton(AppIcon("notifications_none", IconStyle::outlined), 34)),
      help_(new AppIconButton(AppIcon("help_outline"), 34)),
      profile_(new top_bar_detail::ProfileMenu([this](Section section) { emit sectionSelected(section); }))
{
    setObjectName(QStringLiteral("appTopBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_->setSpacing(0);

    auto* crumbRow = new QHBoxLayout(crumbSlot_);
    crumbRow->setContentsMargins(0, 0, 0, 0);
    crumbSlot_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row_->addWidget(crumbSlot_, 0, Qt::AlignVCenter);
    row_->addSpacing(AppSpacing::s16);

    // The rest of the free width; the launcher sits at its right end.
    auto* searchSlot = new QWidget;
    auto* searchRow = new QHBoxLayout(searchSlot);
    searchRow->setContentsMargins(0, 0, 0, 0);
    // With stretches of 1 and 1000 the launcher gets nearly all of the slot; whatever its own
    // maximum width leaves over goes to this spacer on its left.
    searchRow->addStretch(1);
    searchRow->addWidget(launcher_, 1000, Qt::AlignVCenter);
    row_->addWidget(searchSlot, 1);
    row_->addSpacing(AppSpacing::s12);

    bell_->setObjectName(QStringLiteral("topBarBell"));
    bell_->setTooltip(u"Notifications");
    bell_->setOnPressed([this] { emit sectionSelected(Section::notifications); });
    row_->addWidget(bell_, 0, Qt::AlignVCenter);

    help_->setObjectName(QStringLiteral("topBarHelp"));
    help_->setTooltip(u"Help & support");
    help_->setOnPressed([this] { emit sectionSelected(Section::help); });
    row_->addWidget(help_, 0, Qt::AlignVCenter);
    row_->addSpacing(AppSpacing::s10);

    auto* status = new StatusBadge(u"Connected", BadgeTone::brand);
    status->setObjectName(QStringLiteral("topBarStatus"));
    status->setDot(false);
    row_->addWidget(status, 0, Qt::AlignVCenter);
    row_->addSpacing(AppSpacing::s12);
    row_->addWidget(new BarSeparator, 0, Qt::AlignVCenter);
    row_->addSpacing(AppSpacing::s8);
    row_->addWidget(profile_, 0, Qt::AlignVCenter);

    connect(&NotificationCenter::instance(), &NotificationCenter::changed, this, [this] { refreshUnread(); });
    // The signal reports only later changes, so the count is read once here.
    refreshUnread();
    setState(Section::dashboard, QString(), 28);
    // The call above gave the bar its first breadcrumbs and set the flag. Clearing it makes the
    // owner's first setState() run in full, even if its section is the dashboard again.
    hasState_ = false;

    // Presses on the bar that none of its controls takes move the window.
    windowDragArea(this);
}

AppTopBar::~AppTopBar() = default;

void AppTopBar::setState(Section section, const QString& userName, int horizontalPadding)
{
    // The same section keeps the breadcrumb widget, and with it any keyboard focus inside, when
    // only the name or the padding changes.
    if (!hasState_ || section != section_) {
        section_ = section;
        rebuildCrumbs();
        bell_->setActive(section == Section::notifications);
        help_->setActive(section == Section::help);
    }
    hasState_ = true;
    if (userName != userName_) {
        userName_ = userName;
        profile_->setUserName(userName);
    }
    horizontalPadding_ = horizontalPadding;
    applyMargins();
}

void AppTopBar::setHiddenRight(int pixels)
{
    // A negative value counts as 0, so the right margin cannot shrink below the padding plus the
    // inset.
    hiddenRight_ = qMax(0, pixels);
    applyMargins();
}

void AppTopBar::applyMargins()
{
    // Room for the caption buttons, while the application draws its own frame, where they are
    // on screen.
    const int inset = windowControlsInset();
    // With a padding of 28, an inset of 138 and 10 hidden pixels, the left margin is 28 and the
    // right one 28 + 138 + 10 = 176. With an inset of 0 the hidden pixels do not count and both
    // sides are 28.
    const QMargins margins(horizontalPadding_, 0, horizontalPadding_ + inset + (inset > 0 ? hiddenRight_ : 0), 0);
    if (row_->contentsMargins() != margins)
        row_->setContentsMargins(margins);
}

void AppTopBar::setSignOut(std::function<void()> signOut)
{
    profile_->setSignOut(std::move(signOut));
}

void AppTopBar::rebuildCrumbs()
{
    if (crumbs_) {
        // Later: a tap on the old breadcrumb may be what brought this section.
        crumbs_->hide();
        // The old widget lives until the event loop deletes it; without its name, a lookup of
        // "topBarCrumbs" finds only the new one.
        crumbs_->setObjectName(QString());
        crumbSlot_->layout()->removeWidget(crumbs_);
        crumbs_->deleteLater();
    }
    const NavItem& item = navItemFor(section_);
    // The order matters: the callback below takes index 0 to be the product name.
    crumbTexts_ = {QStringLiteral("Mintora"), navGroupLabel(item.group), item.labelText()};
    QList<UiText> keys;  // each one of the program's texts
    for (const QString& key : crumbTexts_)
        keys.append(UiText(key));
    auto* crumbs = new Breadcrumbs(keys, [this](int index) {
        // The group crumb leads nowhere; the product name opens the dashboard.
        if (index == 0)
            emit sectionSelected(Section::dashboard);
    });
    crumbs->setObjectName(QStringLiteral("topBarCrumbs"));
    crumbSlot_->layout()->addWidget(crumbs);
    // Tab reads the bar as the eye does: the links first, not after the bar's other controls.
    focus_rule::keepInPlace(crumbSlot_);
    crumbs_ = crumbs;
}

void AppTopBar::refreshUnread()
{
    bell_->setBadgeCount(appUnreadNoticeCount());
}

void AppTopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::surface);
    // Drawn after the background, which would cover the line otherwise.
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColors::border);
}
