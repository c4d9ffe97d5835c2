/*
 * Builds the pieces of an overlay: header, divider, scroll area and footer. Each function returns
 * a new widget without a parent, so the caller has to place it in a layout or give it one. The
 * buttons and content passed in become children of the piece that is returned.
 */
#include "ui/overlay_chrome.h"

#include "ui/accessibility.h"
#include "ui/tokens/app_colors.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace overlay_chrome {

namespace {

// Colours the background through a changed copy of the widget's palette and returns the same
// widget, so callers can chain it.
QWidget* filled(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    return widget;
}

}  // namespace

QWidget* header(const UiText& title, const UiText& subtitle, int subtitleGap, QWidget* closeButton)
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("overlayHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 16, 16, 16);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(subtitleGap);
    auto* titleLabel = new Tr(title, AppText::panelTitle());
    titleLabel->setObjectName(QString::fromLatin1(accessibility::kTitleName));
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    // Without a subtitle no label is added, so no gap is left under the title either.
    if (!subtitle.isEmpty()) {
        auto* subtitleLabel = new Tr(subtitle, AppText::caption());
        subtitleLabel->setObjectName(QStringLiteral("overlaySubtitle"));
        subtitleLabel->setWordWrap(true);
        texts->addWidget(subtitleLabel);
    }
    row->addLayout(texts, 1);
    // Aligned to the top so that the button stays in the corner when the title wraps.
    row->addWidget(closeButton, 0, Qt::AlignTop);
    return header;
}

QWidget* divider()
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("overlayDivider"));
    line->setFixedHeight(1);
    return filled(line, AppColors::border);
}

QScrollArea* scrollArea(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // Clicks on kit buttons inside must not move the focus to the scroll area (Tab still
    // scrolls the focused control into view).
    scroll->setFocusPolicy(Qt::NoFocus);
    // This reaches the content too: setWidget makes it fill its own background, and it inherits
    // the viewport's palette unless it sets its own window colour.
    filled(scroll->viewport(), AppColors::surface);
    return scroll;
}

QWidget* footer(const QList<QWidget*>& buttons)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("overlayFooter"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(8);
    // The leading stretch takes the spare width and pushes the buttons to the right.
    row->addStretch(1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    return filled(bar, AppColors::canvas);
}

}  // namespace overlay_chrome
