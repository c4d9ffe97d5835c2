/*
 * Places form fields without a QLayout, in rows that depend on the width offered. arrange() serves
 * both measuring and placing: heightForWidth() and sizeHint() run it dry, while resizeEvent() and
 * event() let it set geometry, so the height reported and the rows placed agree. FormSpan is
 * recognised by its type alone, and FormSection is a plain column around one child.
 */
#include "ui/form_grid.h"

#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QEvent>
#include <QVBoxLayout>

FormSpan::FormSpan(QWidget* child, QWidget* parent) : QWidget(parent), child_(child)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child_);
}

FormGrid::FormGrid(const QList<QWidget*>& children, int columns, QWidget* parent)
    : QWidget(parent), children_(children), columns_(qMax(1, columns))
{
    for (QWidget* child : children_)
        child->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FormGrid::columnsFor(int width, int columns)
{
    return width < breakpoint ? 1 : qMax(1, columns);
}

int FormGrid::childWidthFor(int width, int columns)
{
    const int n = columnsFor(width, columns);
    // For 600 pixels and 2 columns: (600 - 16) / 2 = 292. Division drops the remainder, so a row
    // never exceeds the width.
    return (width - (n - 1) * gap) / n;
}

int FormGrid::arrange(int width, bool apply) const
{
    const int childWidth = childWidthFor(width, columns_);
    int x = 0, y = 0, lineHeight = 0;
    bool lineEmpty = true;
    for (QWidget* child : children_) {
        if (child->isHidden())
            continue;
        const bool span = qobject_cast<FormSpan*>(child) != nullptr;
        const int w = span ? width : childWidth;
        // At 600 with 2 columns the second child just fits (292 + 16 + 292 = 600) and the third
        // wraps. A FormSpan wraps unless its row is empty.
        if (!lineEmpty && x + gap + w > width) {
            y += lineHeight + gap;
            x = 0;
            lineHeight = 0;
            lineEmpty = true;
        }
        const int left = lineEmpty ? 0 : x + gap;
        const int h = child->hasHeightForWidth() ? child->heightForWidth(w) : child->sizeHint().height();
        if (apply)
            child->setGeometry(left, y, w, h);
        x = left + w;
        lineHeight = qMax(lineHeight, h);
        lineEmpty = false;
    }
    // y holds the finished rows with their gaps, so only the last row's height is missing.
    return lineEmpty && y == 0 ? 0 : y + lineHeight;
}

int FormGrid::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize FormGrid::sizeHint() const
{
    const int w = 600;
    return QSize(w, arrange(w, false));
}

QSize FormGrid::minimumSizeHint() const
{
    return QSize(0, 0);
}

void FormGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

bool FormGrid::event(QEvent* event)
{
    // No QLayout answers this request when a child's size changes, so the grid reports its new
    // height and rearranges at once; its own size may stay the same and bring no resize.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange(width(), true);
    }
    return QWidget::event(event);
}

FormSection::FormSection(const UiText& title, QWidget* child, QWidget* parent)
    : QWidget(parent), subtitle_(new Tr(UiText(), AppText::caption()))
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new Tr(title, AppText::sectionTitle()));
    subtitle_->setContentsMargins(0, 2, 0, 0);
    v->addWidget(subtitle_);
    // A hidden widget takes no room in the column, so no gap shows before a subtitle is set.
    subtitle_->hide();
    v->addSpacing(14);
    v->addWidget(child);
}

void FormSection::setSubtitle(const UiText& subtitle)
{
    static_cast<Tr*>(subtitle_)->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}
