/*
 * Keeps the panels in one box layout that starts stacked and changes direction when a resize
 * carries the width across the breakpoint. Each stretch is kept beside the layout, so arrange can
 * give it back when the panels return side by side.
 */
#include "ui/wide_row.h"

#include <QBoxLayout>
#include <QResizeEvent>

WideRow::WideRow(int breakpoint, int spacing, QWidget* parent)
    : QWidget(parent), breakpoint_(breakpoint), box_(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(spacing);
}

void WideRow::addWidget(QWidget* widget, int stretch)
{
    // Appended in step with the layout's items, since arrange uses one index for both.
    stretches_.append(stretch);
    box_->addWidget(widget, sideBySide_ ? stretch : 0, Qt::AlignTop);
}

void WideRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width() >= breakpoint_);
}

void WideRow::arrange(bool sideBySide)
{
    if (sideBySide == sideBySide_)
        return;
    sideBySide_ = sideBySide;
    box_->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked panels take their own height: the shares only split the width.
    for (int i = 0; i < stretches_.size(); ++i)
        box_->setStretch(i, sideBySide ? stretches_[i] : 0);
}
