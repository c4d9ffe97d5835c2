/*
 * Runs the choice field: it shows the current label or the hint and lets the user pick another
 * item. Clicks and keys end in open, which starts the coroutine runChoice; that one fixes the
 * offered items, waits for the menu or picker, and passes the position to the typed field before
 * it tells listeners and the form. Changes of focus, enabled state, choice and hint go through
 * refresh, which redraws the frame and the text from the current members.
 */
#include "ui/dropdown.h"

#include "ui/accessibility.h"
#include "ui/dropdown_menu.h"
#include "ui/fields/field_label.h"
#include "ui/fields/field_style.h"
#include "ui/fields/form_scope.h"
#include "ui/fields/glyph.h"
#include "ui/kit_tr.h"
#include "ui/overlay_layer.h"
#include "ui/plain_text.h"
#include "ui/overlay_route.h"
#include "ui/tokens/app_colors.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

void ElidedText::setStyleAndText(const TextStyle& style, const QString& text)
{
    setFont(style.font());
    color_ = style.color;
    text_ = text;
    update();
}

QSize ElidedText::sizeHint() const
{
    // The width is 0 so that a long label is cut rather than making the field wider.
    return {0, fontMetrics().height()};
}

QString ElidedText::shownText() const
{
    return fontMetrics().elidedText(text_, Qt::ElideRight, width());
}

void ElidedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(color_);
    const QString shown = shownText();
    // Whether the text is cut depends on the current width, so the tip is brought up to date at
    // each painting.
    kit::tipWhenCut(this, text_, shown != text_);
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

DropdownField::DropdownField(QWidget* parent)
    : QWidget(parent), label_(new FieldLabel(this)), frame_(new FieldFrame), text_(new ElidedText)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(label_);
    label_->setChild(frame_);
    frame_->setMinimumHeight(FieldMetrics::boxHeight);
    frame_->setCursor(Qt::PointingHandCursor);
    frame_->setContent(text_);
    setFocusPolicy(Qt::TabFocus);
    refresh();
    kit::onLanguageChanged(this, [this] { relabel(); });
}

void DropdownField::setLabel(const UiText& label)
{
    label_->setLabel(label);
    // Kept a second time as the heading of the searchable picker.
    title_ = label;
}

void DropdownField::setHint(const UiText& hint)
{
    hint_ = hint;
    refresh();
}

void DropdownField::setHelper(const UiText& helper)
{
    label_->setHelper(helper);
}

void DropdownField::setPrefixIcon(std::optional<AppIcon> icon)
{
    prefixIcon_ = icon;
    refresh();
}

void DropdownField::setSearchable(bool searchable)
{
    searchable_ = searchable;
}

void DropdownField::setChoices(int count, std::optional<int> current, QString currentLabel)
{
    // Taken before the members change, to compare below. New items under which the same text stays
    // shown are not announced.
    const QString was = shownText();
    count_ = count;
    current_ = current;
    currentLabel_ = std::move(currentLabel);
    refresh();
    // Every choice is told, as Qt's combo box tells its value.
    if (shownText() != was)
        accessibility::choiceChanged(this);
}

QString DropdownField::shownText() const
{
    return current_ ? currentLabel_ : hint_.shown();
}

void DropdownField::open()
{
    if (!isEnabled() || open_ || count_ == 0 || !isVisible())
        return;
    // Returns at the coroutine's first wait, not when a choice is made. runChoice handles the
    // result itself, so the continuation is empty.
    QCoro::connect(runChoice(), this, [] {});
}

QCoro::Task<> DropdownField::runChoice()
{
    OverlayLayer* layer = OverlayLayer::install(window());
    if (!layer)
        co_return;
    QPointer<DropdownField> self(this);
    // The typed field's snapshot and the labels are taken with no wait between them, so a position
    // means the same item in both. If A, B, C becomes B, C while the menu is open, picking
    // position 1 still chooses B.
    beginChoice();
    const QStringList offered = labelsNow();
    open_ = true;
    refresh();
    const QRect anchor(frame_->mapTo(window(), QPoint(0, 0)), frame_->size());
    auto outcome = searchable_ ? openSearchPicker(layer, title_, offered, current_)
                               : openChoiceMenu(layer, anchor, offered, current_);
    const std::any result = co_await waitFor(outcome);
    // A field removed meanwhile ignores the result.
    if (!self)
        co_return;
    open_ = false;
    refresh();
    const std::optional<int> index = overlayValue<int>(result);
    // A dismissal gives no index and ends here, with no signal and no change.
    if (!index || *index < 0 || *index >= offered.size())
        co_return;
    choose(*index);
    // choose runs the caller's change handler, which may delete this field, so the pointer is
    // checked again before the signal.
    if (!self)
        co_return;
    emit chosen(*index);
    if (FormScope* form = FormScope::of(this))
        form->fieldChanged(this);
}

void DropdownField::refresh()
{
    // The arrow is built at the first refresh and taken back from the decoration at later ones, so
    // repeated calls do not pile up widgets.
    auto* arrow = frame_->decoration().suffix;
    if (!arrow) {
        auto* slot = new QWidget;
        slot->setMinimumSize(30, 36);
        auto* row = new QVBoxLayout(slot);
        row->setContentsMargins(0, 0, 6, 0);
        row->addWidget(new Glyph(AppIcon("expand_more"), 18, AppColors::muted), 0, Qt::AlignCenter);
        arrow = slot;
    }
    const bool active = isEnabled();
    frame_->setDecoration(fieldDecoration(active, hint_.shown(), prefixIcon_, {}, arrow));
    // The keyboard focus belongs to this widget and not to the frame, and it moves away while the
    // menu is open. Both cases are therefore passed on by hand.
    frame_->setForcedFocus(open_ || hasFocus());
    const TextStyle style = AppText::body().withSize(FieldMetrics::entryTextSize);
    const QColor color = current_ ? (active ? AppColors::ink : AppColors::muted) : AppColors::faint;
    text_->setStyleAndText(style.withColor(color), shownText());
}

void DropdownField::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    refresh();
}

void DropdownField::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    refresh();
}

void DropdownField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        refresh();
    QWidget::changeEvent(event);
}

void DropdownField::mousePressEvent(QMouseEvent* event)
{
    // The frame sits inside the label widget, so the point is mapped into the frame's parent
    // before it is compared. A press on the caption does not count.
    pressed_ = event->button() == Qt::LeftButton &&
        frame_->geometry().contains(frame_->parentWidget()->mapFrom(this, event->position().toPoint()));
}

void DropdownField::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = frame_->parentWidget()->mapFrom(this, event->position().toPoint());
    const bool click = pressed_ && event->button() == Qt::LeftButton && frame_->geometry().contains(at);
    // Cleared before open, so that one press serves for one release.
    pressed_ = false;
    if (click)
        open();
}

void DropdownField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier, which is masked out. Combinations such as
    // Alt+Down go to the base class.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Down) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}
