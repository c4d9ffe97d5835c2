/*
 * Arranges filter controls in a wrapping flow that takes the spare width, beside a host for a
 * trailing widget. The clear button exists only while there is an action for it. The bar paints
 * its own box unless it is plain.
 */
#include "ui/filter_bar.h"

#include "ui/app_button.h"
#include "ui/bordered_box.h"
#include "ui/flow_layout.h"
#include "ui/focus_rule.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/widget_slot.h"

#include <QHBoxLayout>
#include <QPainter>

FilterBar::FilterBar(const QList<QWidget*>& children, QWidget* parent) : QWidget(parent), trailingHost_(new QWidget)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto* flowHost = new QWidget;
    flow_ = new FlowLayout(10, 10, flowHost);
    for (QWidget* child : children)
        flow_->addWidget(child);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The flow's height depends on its width, so the bar can grow when the controls wrap onto
    // another line.
    policy.setHeightForWidth(true);
    flowHost->setSizePolicy(policy);
    row->addWidget(flowHost, 1);
    auto* trailing = new QHBoxLayout(trailingHost_);
    trailing->setContentsMargins(0, 0, 0, 0);
    // A hidden host takes neither room nor spacing in the row.
    trailingHost_->hide();
    row->addWidget(trailingHost_, 0, Qt::AlignVCenter);
}

void FilterBar::setTrailing(QWidget* trailing)
{
    setSlotWidget(trailingHost_, trailing);
}

void FilterBar::setOnClear(std::function<void()> onClear)
{
    if (!onClear) {
        if (clear_) {
            flow_->removeWidget(clear_);
            // Deletion waits for the event loop, so the button outlives a press handler that
            // removes the clear action.
            clear_->deleteLater();
            clear_ = nullptr;
        }
        return;
    }
    if (!clear_) {
        clear_ = new AppButton(u"Clear filters", AppButtonVariant::ghost, AppButtonSize::sm);
        clear_->setIcon(AppIcon("filter_alt_off"));
        flow_->addWidget(clear_);
        // A new widget joins the end of the window's focus chain; this moves the button's Tab stop
        // to follow the bar's other controls.
        focus_rule::keepInPlace(clear_->parentWidget());
    }
    // An existing button is kept and only its action replaced.
    clear_->setOnPressed(std::move(onClear));
}

void FilterBar::setPlain(bool plain)
{
    plain_ = plain;
    // Without its box the bar's children line up with what stands above and below it.
    layout()->setContentsMargins(plain ? QMargins(0, 0, 0, 0) : QMargins(12, 10, 12, 10));
    update();
}

void FilterBar::paintEvent(QPaintEvent*)
{
    if (plain_)
        return;
    QPainter p(this);
    paintBorderedBox(p, rect(), AppColors::surface, AppColors::border, AppRadius::brLg);
}
