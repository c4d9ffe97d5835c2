/*
 * Shows a message in a tinted, bordered box and keeps it in the current language. The UiText in
 * message_ is the source and the label is its output: the constructor, setMessage and the language
 * callback all go through refresh, which writes the shown string into the label. The tone is fixed
 * at construction, and paintEvent looks its colours up again on each repaint.
 */
#include "ui/inline_notice.h"

#include "ui/accessibility.h"
#include "ui/bordered_box.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/icons/app_icon.h"
#include "ui/kit_tr.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

InlineNotice::InlineNotice(const UiText& message, BadgeTone tone, QWidget* parent)
    : QWidget(parent), message_(message), tone_(tone), text_(new QLabel(this))
{
    // Spoken as it appears, by its text.
    accessibility::setRole(this, accessibility::Role::notification);
    const BadgeToneColors colors = badgeToneColors(tone);
    const AppIcon icon = tone == BadgeTone::danger ? AppIcon("error_outline") : AppIcon("info_outline");
    auto* glyph = new Glyph(icon, 16, colors.foreground, this);
    glyph->setFixedSize(16, 20);

    TextStyle style = AppText::body().withColor(colors.foreground);
    style.lineHeight = 1.4;
    applyTextStyle(text_, style);
    // Left to detect the format itself, QLabel would render a message that contains markup as rich
    // text.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    refresh();
    kit::onLanguageChanged(this, [this] { refresh(); });
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addWidget(text_, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void InlineNotice::setMessage(const UiText& message)
{
    message_ = message;
    refresh();
}

void InlineNotice::refresh()
{
    text_->setText(message_.shown());
}

// Reads the label back, so it gives the text as of the last refresh.
QString InlineNotice::message() const
{
    return text_->text();
}

void InlineNotice::paintEvent(QPaintEvent*)
{
    const BadgeToneColors colors = badgeToneColors(tone_);
    QPainter painter(this);
    QColor border = colors.foreground;
    // The outline is the foreground at 25% opacity, set on a copy so that colors keeps the full
    // one.
    border.setAlphaF(0.25);
    paintBorderedBox(painter, rect(), colors.fill, border, AppRadius::br);
}
