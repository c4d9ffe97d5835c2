/*
 * Lays out and paints the frame around an entry. `setDecoration` fills the prefix and suffix slots
 * and works out the paddings. `setLook` and `setContent` run it again, because the paddings also
 * depend on the look and on whether the content is a line edit. The border is worked out at paint
 * time from the error, the forced focus and the content's own focus, which an event filter
 * watches.
 */
#include "ui/fields/field_decoration.h"

#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPainter>

QColor FieldDecoration::fill() const
{
    return active ? AppColors::surface : AppColors::surfaceMuted;
}

QString FieldDecoration::shownPrefixText() const
{
    return prefixIcon ? QString() : prefixText.trimmed();
}

FieldDecoration fieldDecoration(bool active, const QString& hint, std::optional<AppIcon> prefixIcon,
                                const QString& prefixText, QWidget* suffix)
{
    return FieldDecoration{active, hint, prefixIcon, prefixText, suffix};
}

namespace {

// QLineEdit's own space between its contents rectangle and the text.
constexpr int kLineEditMargin = 2;

// The application style pads line edits for use on their own; inside a field frame the frame
// gives the padding, so the style's inset is taken back.
void cancelStyleInset(QLineEdit* edit)
{
    // Asks the style where it would put the contents of a sample box 200 wide, then sets negative
    // margins of the same size. If the contents ran from 8 to 191, the box's right edge being 199,
    // both side margins would be -8.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(0, 0, 200, 40);
    option.lineWidth = 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    edit->setTextMargins(-contents.left(), 0, -(option.rect.right() - contents.right()), 0);
}

}  // namespace

FieldFrame::FieldFrame(QWidget* parent)
    : QWidget(parent),
      row_(new QHBoxLayout(this)),
      prefixIconSlot_(new QWidget(this)),
      prefixText_(new QLabel(this)),
      suffixSlot_(new QWidget(this))
{
    row_->setSpacing(0);
    // As tall as its content: a multi-line entry sets its own height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    prefixIconSlot_->setMinimumSize(FieldMetrics::slot, FieldMetrics::slot);
    auto* iconRow = new QHBoxLayout(prefixIconSlot_);
    iconRow->setContentsMargins(0, 0, 0, 0);
    prefixText_->setTextFormat(Qt::PlainText);
    prefixText_->setAlignment(Qt::AlignCenter);
    prefixText_->setContentsMargins(FieldMetrics::paddingX, 0, 2, 0);
    applyTextStyle(prefixText_, AppText::body().withColor(AppColors::muted));
    suffixSlot_->setMinimumSize(FieldMetrics::slot, FieldMetrics::slot);
    auto* suffixRow = new QHBoxLayout(suffixSlot_);
    suffixRow->setContentsMargins(0, 0, 0, 0);
    row_->addWidget(prefixIconSlot_);
    row_->addWidget(prefixText_);
    row_->addWidget(suffixSlot_);
    // An empty decoration hides all three slots and sets the first margins.
    setDecoration({});
}

void FieldFrame::setDecoration(const FieldDecoration& decoration)
{
    // The argument may be `decoration_` itself, as `setLook` and `setContent` pass it; the
    // assignment then changes nothing.
    decoration_ = decoration;

    delete prefixIcon_;
    prefixIcon_ = nullptr;
    if (decoration_.prefixIcon) {
        prefixIcon_ = new Glyph(*decoration_.prefixIcon, 17, AppColors::faint, prefixIconSlot_);
        prefixIconSlot_->layout()->addWidget(prefixIcon_);
    }
    prefixIconSlot_->setVisible(decoration_.prefixIcon.has_value());

    const QString text = decoration_.shownPrefixText();
    prefixText_->setText(text);
    prefixText_->setVisible(!text.isEmpty());

    // A replaced suffix is hidden, not deleted, and takes no room in the slot while hidden. The
    // same suffix given again is left alone, since hiding a widget that has the focus would take
    // the focus away.
    if (suffix_ && suffix_ != decoration_.suffix)
        suffix_->hide();
    suffix_ = decoration_.suffix;
    if (suffix_) {
        // Adding the suffix to the layout also makes the slot its parent, so it is deleted with
        // the frame unless it is moved elsewhere.
        suffixSlot_->layout()->addWidget(suffix_);
        suffix_->show();
    }
    suffixSlot_->setVisible(suffix_ != nullptr);

    // A visible prefix brings its own space at the start, so the row adds none there; the suffix
    // slot does the same at the end. Otherwise the row gives the padding: for a `paddingX` of 12,
    // a line edit gets 10 from the row and 2 from its own margin.
    const bool hasPrefix = decoration_.prefixIcon || !text.isEmpty();
    // A line edit keeps a margin of its own around its text.
    const int pad = look_.paddingX - (lineEditContent_ ? kLineEditMargin : 0);
    // The entries carry the kit's padding above and below themselves; only more is added here.
    const int padY = qMax(0, look_.paddingY - FieldMetrics::paddingY);
    // The gap of 2 after the prefix text is left out for a line edit, whose own margin already
    // gives it.
    prefixText_->setContentsMargins(look_.paddingX, 0, lineEditContent_ ? 0 : 2, 0);
    row_->setContentsMargins(hasPrefix ? 0 : pad, padY, suffix_ ? 0 : pad, padY);
    update();
}

void FieldFrame::setLook(const FieldFrameLook& look)
{
    look_ = look;
    setDecoration(decoration_);
}

void FieldFrame::setContent(QWidget* content)
{
    if (content_) {
        // The old content leaves the row and its focus no longer repaints the frame, but it is not
        // deleted here.
        content_->removeEventFilter(this);
        row_->removeWidget(content_);
    }
    content_ = content;
    auto* edit = qobject_cast<QLineEdit*>(content);
    // Has to be known before `setDecoration` runs, which takes the line edit's margin off the
    // padding.
    lineEditContent_ = edit != nullptr;
    if (edit)
        cancelStyleInset(edit);
    setDecoration(decoration_);
    if (content_) {
        content_->setParent(this);
        // Index 2 lies between the prefix text and the suffix slot. Hidden slots keep their place
        // in the row, so the index holds whatever is shown. The stretch gives the free width to
        // the content.
        row_->insertWidget(2, content_, 1);
        content_->installEventFilter(this);
    }
}

void FieldFrame::setError(bool error)
{
    if (error_ == error)
        return;
    error_ = error;
    update();
}

void FieldFrame::setForcedFocus(bool on)
{
    if (forcedFocus_ == on)
        return;
    forcedFocus_ = on;
    update();
}

bool FieldFrame::looksFocused() const
{
    // The focus is asked for each time, not stored. Content destroyed in the meantime leaves
    // `content_` null, which counts as unfocused.
    return forcedFocus_ || (content_ && content_->hasFocus());
}

QColor FieldFrame::borderColor() const
{
    if (error_)
        return AppColors::danger;
    return looksFocused() ? AppColors::brand : look_.border.value_or(AppColors::border);
}

qreal FieldFrame::borderWidth() const
{
    return looksFocused() ? 1.5 : 1.0;
}

void FieldFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = borderWidth();
    painter.setPen(QPen(borderColor(), w));
    // A fill set in the look also covers the difference between an active and an inactive field.
    painter.setBrush(look_.fill.value_or(decoration_.fill()));
    painter.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), look_.radius, look_.radius);
}

bool FieldFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The focus goes to the content and not to the frame, so without this the border would keep
    // its old look until some other repaint. The event is only observed and still reaches the
    // content.
    if (watched == content_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}
