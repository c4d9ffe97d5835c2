/*
 * Builds a page's head from a breadcrumb host and, below it, a row with a leading host, the titles
 * and the actions. The actions' width depends on the top-level window, not on the header's own
 * size, so the header follows that window through an event filter and sets the cap again when the
 * window resizes or is replaced by another.
 */
#include "ui/page_header.h"

#include "ui/breadcrumbs.h"
#include "ui/flow_layout.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/widget_slot.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kBelow = 22;
constexpr int kLeadingGap = 14;
constexpr int kActionsGap = 16;
}  // namespace

PageHeader::PageHeader(const UiText& title, QWidget* parent)
    : QWidget(parent),
      crumbsHost_(new QWidget),
      leadingHost_(new QWidget),
      title_(new Tr(title, AppText::pageTitle())),
      subtitle_(new Tr(UiText(), AppText::body().withColor(AppColors::muted)))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, kBelow);
    outer->setSpacing(0);
    auto* crumbs = new QVBoxLayout(crumbsHost_);
    crumbs->setContentsMargins(0, 0, 0, 8);
    // A hidden host takes no room in the layout, so its bottom margin goes with it.
    crumbsHost_->hide();
    outer->addWidget(crumbsHost_);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* leading = new QHBoxLayout(leadingHost_);
    leading->setContentsMargins(0, 0, kLeadingGap, 0);
    leadingHost_->hide();
    row->addWidget(leadingHost_, 0, Qt::AlignBottom);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    title_->setElideMode(Qt::ElideRight);
    titles->addWidget(title_);
    subtitle_->setWordWrap(true);
    subtitle_->setMaxLines(2);
    subtitle_->setElideMode(Qt::ElideRight);
    subtitle_->hide();
    titles->addWidget(subtitle_);
    row->addLayout(titles, 1);
    outer->addLayout(row);
}

void PageHeader::setSubtitle(const UiText& subtitle)
{
    subtitle_->setText(subtitle);
    // Hiding the empty label also drops the spacing between it and the title.
    subtitle_->setVisible(!subtitle.isEmpty());
}

void PageHeader::setLeading(QWidget* leading)
{
    setSlotWidget(leadingHost_, leading);
}

void PageHeader::setBreadcrumbs(const QList<UiText>& items)
{
    if (breadcrumbs_) {
        breadcrumbs_->deleteLater();
        breadcrumbs_ = nullptr;
    }
    if (!items.isEmpty()) {
        breadcrumbs_ = new Breadcrumbs(items, nullptr);
        crumbsHost_->layout()->addWidget(breadcrumbs_);
    }
    crumbsHost_->setVisible(breadcrumbs_ != nullptr);
}

void PageHeader::setActions(const QList<QWidget*>& actions)
{
    if (actions_) {
        // Deferred, so a handler of one of these actions can replace them while its signal is
        // still being delivered.
        actions_->deleteLater();
        actions_ = nullptr;
    }
    if (actions.isEmpty())
        return;
    actions_ = new QWidget;
    auto* flow = new FlowLayout(8, 8, actions_);
    flow->setContentsMargins(kActionsGap, 0, 0, 0);
    flow->setLineAlignment(Qt::AlignRight);
    for (QWidget* a : actions)
        flow->addWidget(a);
    // Maximum keeps the area from growing past its size hint; the titles, with stretch 1, take the
    // spare width.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    actions_->setSizePolicy(policy);
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // The row is item 1 because the constructor adds the breadcrumb host first; even hidden, that
    // host keeps index 0.
    auto* row = static_cast<QHBoxLayout*>(outer->itemAt(1)->layout());
    row->addWidget(actions_, 0, Qt::AlignBottom);
    limitActionsWidth();
}

void PageHeader::limitActionsWidth()
{
    if (!actions_)
        return;
    // At most 60 % of the whole window, not of the page area.
    const QWidget* w = window();
    if (w != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = const_cast<QWidget*>(w);
        // While the header has no parent, window() is the header itself, and no filter is
        // installed.
        if (watchedWindow_ && watchedWindow_ != this)
            watchedWindow_->installEventFilter(this);
    }
    // A window 1280 wide allows the actions 768.
    actions_->setMaximumWidth(qMax(0, int(w->width() * 0.6)));
}

bool PageHeader::event(QEvent* event)
{
    // ParentChange arrives only when the header's own parent changes; when an ancestor moves to
    // another window, the next Show catches it.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        limitActionsWidth();
    return QWidget::event(event);
}

bool PageHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::Resize)
        limitActionsWidth();
    // The resize is only observed here: returning true would keep it from the window.
    return QWidget::eventFilter(watched, event);
}
