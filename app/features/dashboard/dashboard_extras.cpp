/*
 * Shows quick payment actions, the month's money figures and the next scheduled payments on the
 * dashboard. The constructor makes the widgets once, and refresh() then rewrites their texts,
 * looks and visibility from figures worked out afresh. Changes in the store, the entry figures,
 * the notifications or the language all lead to that one method, so no part is updated on its own.
 * Presses leave through the section callback or through the openers passed in at construction.
 */
#include "features/dashboard/dashboard_extras.h"

#include "core/stall_watch.h"
#include "features/dashboard/dashboard_rows.h"
#include "features/dashboard/entry_figures_aside.h"
#include "features/dashboard/extras_model.h"
#include "i18n/relative_dates.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "state/demo_store.h"
#include "state/notification_center.h"
#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/avatar_initials.h"
#include "ui/dropdown.h"
#include "ui/empty_state.h"
#include "ui/money_text.h"
#include "ui/stat_tile.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/wide_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dashboard {

namespace {

constexpr int kAvatar = 30;
constexpr qreal kTrendIcon = 20;

// The widget has no parent yet, so the caller must place it in a layout or panel that takes it
// over.
QWidget* column(int spacing)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

}  // namespace

PaymentRow::PaymentRow(QWidget* parent)
    : QWidget(parent),
      avatar_(new AvatarInitials(QString(), kAvatar)),
      name_(new ElidedText),
      line_(new Tr(UiText(), AppText::caption())),
      amount_(new MoneyText(0))
{
    name_->setStyleAndText(AppText::bodyStrong(), QString());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, AppSpacing::s8, 0, AppSpacing::s8);
    row->setSpacing(AppSpacing::s10);
    row->addWidget(avatar_);
    QWidget* texts = column(AppSpacing::s2);
    texts->layout()->addWidget(name_);
    texts->layout()->addWidget(line_);
    // The texts take the spare width, which pushes the amount to the row's far edge.
    row->addWidget(texts, 1);
    row->addWidget(amount_);
}

// Rows are reused for different payments, so each call sets all four parts; one left out would
// still show the payment before.
void PaymentRow::setPayment(const QString& partyName, bool partyFound, const QString& line, double amount)
{
    // An empty name keeps the avatar from showing initials made from the words "Removed party".
    avatar_->setName(partyFound ? partyName : QString());
    // The name as it is: a party called "Cash" is not the word "Cash".
    name_->setStyleAndText(AppText::bodyStrong(), partyFound ? partyName : trText(QStringLiteral("Removed party")));
    line_->setText(UiText::asIs(line));  // translated and filled in; made again on a language change
    amount_->setValue(amount);
}

// entryFigures is kept as a plain pointer that refresh() uses without a check, so it must not be
// null and must stay alive as long as refreshes can come.
DashboardExtras::DashboardExtras(std::shared_ptr<DemoStore> store, EntryFiguresAside* entryFigures,
                                 OpenSection onOpenSection, const DashboardOpeners& openers, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      entryFigures_(entryFigures),
      center_(NotificationCenter::instanceHandle()),
      onOpenSection_(std::move(onOpenSection))
{
    setObjectName(QStringLiteral("dashboardExtras"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    row_ = new WideRow(kExtrasWide, AppSpacing::s16);
    QWidget* right = column(AppSpacing::s16);
    right->layout()->addWidget(buildGrowth());
    right->layout()->addWidget(buildPending());
    // The columns share the width 4 to 5: 900 pixels without the gap become 400 and 500, if the
    // minimum sizes allow it.
    row_->addWidget(buildActions(openers), 4);
    row_->addWidget(right, 5);
    layout->addWidget(row_);

    // Uses the member, because the parameter was moved from and is now null.
    connect(store_.get(), &DemoStore::changed, this, [this] { refresh(); });
    connect(entryFigures_, &EntryFiguresAside::ready, this, [this] { refresh(); });
    // The notification centre may be absent; refresh() then shows the subtitle for zero unread.
    if (center_)
        connect(center_.get(), &NotificationCenter::changed, this, [this] { refresh(); });
    // Comes last, since it runs refresh() at once and that needs the tiles, rows and panels made
    // above.
    retranslate(this, [this] { refresh(); });
}

void DashboardExtras::open(const QString& slug) const
{
    if (onOpenSection_)
        onOpenSection_(slug);
}

QWidget* DashboardExtras::buildActions(const DashboardOpeners& openers)
{
    QWidget* body = column(AppSpacing::s2);
    // The name becomes the tail of the object name that action() searches for, so a row added as
    // "collect" is found with action("collect").
    const auto add = [&](const char* name, AppIcon icon, const UiText& title, const UiText& subtitle,
                         std::function<void()> onTap) {
        auto* action = new ActionRow(icon, title, true, std::move(onTap));
        action->setObjectName(QStringLiteral("dashboardExtra.") + QLatin1String(name));
        action->setSubtitle(subtitle);
        body->layout()->addWidget(action);
        actions_.append(action);
        return action;
    };
    // The inner lambda holds its own copy of the opener, so the row still works after the
    // reference to the openers has ended.
    const auto opener = [this](const std::function<void(QWidget*)>& show) { return [this, show] { show(this); }; };
    // An unset opener leaves its row out altogether, and action() then returns null for that name.
    if (openers.collectPayment)
        add("collect", AppIcon("qr_code"), u"Request payment", u"Show a UPI QR or bank details",
            opener(openers.collectPayment));
    if (openers.schedulePayment)
        add("schedule", AppIcon("event"), u"Schedule payment", u"Plan a payment and set a reminder",
            opener(openers.schedulePayment));
    if (openers.bulkReminders)
        add("bulkReminders", AppIcon("campaign", IconStyle::outlined), u"Send WhatsApp reminders",
            u"Remind overdue customers in one go", opener(openers.bulkReminders));
    // Kept in a member because refresh() rewrites its subtitle with the unread count.
    notifications_ = add("notifications", AppIcon("notifications_none"), u"Notifications", UiText(),
                         [this] { open(QStringLiteral("notifications")); });
    add("insights", AppIcon("bar_chart"), u"Insights", u"Margin, trends and top defaulters",
        [this] { open(QStringLiteral("insights")); });
    auto* panel = new AppPanel(u"Payments and reminders", body);
    panel->setSubtitle(u"Collect money and follow up faster");
    return panel;
}

QWidget* DashboardExtras::buildGrowth()
{
    QWidget* body = column(AppSpacing::s16);
    auto* tiles = new QWidget;
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(AppSpacing::s12);
    // The order matters: refresh() fills the tiles by index, 0 with collected, 1 with paid out and
    // 2 with net.
    for (const char* label : {"Collected", "Paid out", "Net"}) {
        auto* tile = new StatTile(UiText(QString::fromLatin1(label)), UiText());
        tileRow->addWidget(tile, 1);
        tiles_.append(tile);
    }
    body->layout()->addWidget(tiles);
    auto* trend = new QWidget;
    auto* trendRow = new QHBoxLayout(trend);
    trendRow->setContentsMargins(0, 0, 0, 0);
    trendRow->setSpacing(AppSpacing::s8);
    trendIcon_ = new IconTile(int(kTrendIcon), kTrendIcon);
    trendText_ = new Tr(UiText(), AppText::body());
    trendText_->setWordWrap(true);
    trendRow->addWidget(trendIcon_, 0, Qt::AlignTop);
    trendRow->addWidget(trendText_, 1);
    body->layout()->addWidget(trend);

    growth_ = new AppPanel(u"Monthly growth", body);
    auto* reports = new AppButton(u"Reports", AppButtonVariant::ghost, AppButtonSize::sm);
    reports->setObjectName(QStringLiteral("dashboardExtraReports"));
    reports->setTrailingIcon(AppIcon("arrow_forward"));
    reports->setOnPressed([this] { open(QStringLiteral("reports")); });
    growth_->setTrailing(reports);
    return growth_;
}

QWidget* DashboardExtras::buildPending()
{
    QWidget* body = column(0);
    // The rows are made once and later only filled, shown or hidden. Their number also caps how
    // many scheduled payments can appear.
    for (int i = 0; i < kScheduledRows; ++i) {
        auto* row = new PaymentRow;
        row->setObjectName(QStringLiteral("dashboardPendingPayment"));
        body->layout()->addWidget(row);
        payments_.append(row);
    }
    noPayments_ = new EmptyState(u"No scheduled payments", AppIcon("event_available"));
    noPayments_->setCompact(true);
    body->layout()->addWidget(noPayments_);
    pending_ = new AppPanel(u"Pending payments", body);
    auto* view = new AppButton(u"View", AppButtonVariant::ghost, AppButtonSize::sm);
    view->setObjectName(QStringLiteral("dashboardExtraPayments"));
    view->setTrailingIcon(AppIcon("arrow_forward"));
    view->setOnPressed([this] { open(QStringLiteral("payments")); });
    pending_->setTrailing(view);
    return pending_;
}

ActionRow* DashboardExtras::action(const QString& name) const
{
    for (ActionRow* action : actions_)
        if (action->objectName() == QStringLiteral("dashboardExtra.") + name)
            return action;
    return nullptr;
}

int DashboardExtras::shownPayments() const
{
    // isVisibleTo() tells whether a row would show if this widget did, so the count is right
    // before the dashboard is on screen, when isVisible() would give zero.
    return int(
        std::count_if(payments_.begin(), payments_.end(), [this](PaymentRow* r) { return r->isVisibleTo(this); }));
}

void DashboardExtras::refresh()
{
    const stall_watch::Scope watched("dashboard extras");
    // The time is read once for both sets of figures, so they cannot fall on different sides of
    // midnight or a month's end.
    const QDateTime now = platform::clock().now();
    const ExtrasFigures figures = extrasFiguresOf(*store_, now, entryFigures_->of(now));

    notifications_->setSubtitle(unreadSubtitle(center_ ? center_->unreadCount() : 0));

    // The month title and the amounts are finished texts, so asIs() keeps them from being looked
    // up as translations.
    growth_->setSubtitle(UiText::asIs(monthTitle(figures.month)));
    tiles_[0]->setValue(UiText::asIs(formatMoney(figures.collected)));
    tiles_[1]->setValue(UiText::asIs(formatMoney(figures.paidOut)));
    tiles_[2]->setValue(UiText::asIs(formatMoney(figures.net)));
    const Trend trend = trendOf(figures);
    // Anything that is not rising gets the danger colour and the falling arrow.
    const QColor trendColor = trend.rising ? AppColors::success : AppColors::danger;
    trendIcon_->setLook(trend.rising ? AppIcon("trending_up") : AppIcon("trending_down"), AppColors::transparent,
                        trendColor);
    // Translated when made; refresh() makes it again on a language change.
    trendText_->setText(UiText::asIs(trend.text));

    pending_->setSubtitle(pendingSubtitle(figures.dueSoon));
    for (int i = 0; i < payments_.size(); ++i) {
        PaymentRow* row = payments_[i];
        // With one scheduled payment, row 0 is filled and the rest are hidden; a row left visible
        // would go on showing an earlier payment.
        if (i >= figures.scheduled.size()) {
            row->hide();
            continue;
        }
        const PaymentPtr& payment = figures.scheduled[i];
        // Null when the party is no longer in the store; setPayment() then gets an empty name with
        // false.
        const PartyPtr party = store_->partyFor(payment->partyId);
        // The day is taken in local time, which can differ from the stored one: 20:00 UTC on the
        // 5th is 01:30 on the 6th at UTC+5:30.
        const QDateTime date = payment->date.toLocalTime();
        // Any direction other than "Received" reads as money to pay.
        const UiText line =
            payment->direction == QLatin1String("Received") ? UiText(u"Expected %1 - %2") : UiText(u"To pay %1 - %2");
        row->setPayment(party ? party->name : QString(), party != nullptr,
                        line.arg(fmtDay(date)).arg(dueText(date)).shown(), payment->amount);
        row->show();
    }
    noPayments_->setVisible(figures.scheduled.isEmpty());
}

}  // namespace dashboard
