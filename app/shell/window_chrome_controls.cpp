/*
 * Paints the caption buttons and connects them to the window manager. A tap runs the callback
 * given to the button, which asks the manager to act; the manager's signals then come back to
 * WindowControls, which changes the middle button's icon and tooltip. The look therefore follows
 * the window's state, whether a button, a double-click or something else changed it.
 */
#include "shell/window_chrome_controls.h"

#include "i18n/i18n.h"
#include "platform/window_manager.h"
#include "shell/window_chrome.h"
#include "ui/kit_tr.h"
#include "ui/plain_text.h"
#include "ui/state_look.h"
#include "ui/tokens/app_colors.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolTip>

namespace chrome_detail {
namespace {

constexpr int kTooltipDelayMs = 600;

}  // namespace

CaptionButton::CaptionButton(AppIcon icon, QString tooltip, std::function<void()> onPressed, bool isClose,
                             qreal iconSize, QWidget* parent)
    : Interactive(parent), icon_(icon), tooltip_(std::move(tooltip)), isClose_(isClose), iconSize_(iconSize)
{
    setFixedSize(width, height);
    setOnTap(std::move(onPressed));
    setCursorOverride(Qt::ArrowCursor);
    tooltipDelay_.setSingleShot(true);
    tooltipDelay_.setInterval(kTooltipDelayMs);
    // The text and the pointer's position are read when the timer fires, so a look or language
    // changed during the wait is shown correctly.
    connect(&tooltipDelay_, &QTimer::timeout, this, [this] {
        if (underMouse())
            QToolTip::showText(QCursor::pos(), toolTip(), this);
    });
    kit::onLanguageChanged(this, [this] { refreshTooltip(); });
    refreshTooltip();
}

void CaptionButton::setLook(AppIcon icon, QString tooltip, qreal iconSize)
{
    icon_ = icon;
    tooltip_ = std::move(tooltip);
    iconSize_ = iconSize;
    refreshTooltip();
    // A new icon does not repaint the button by itself.
    update();
}

void CaptionButton::refreshTooltip()
{
    // tooltip_ keeps the untranslated text, so each language change can translate it afresh; the
    // tooltip and the label for assistive technology share the result.
    const QString shown = trText(tooltip_);
    setToolTip(kit::plainToolTip(shown));
    setSemanticLabel(shown);
}

QColor CaptionButton::fillColor() const
{
    if (!hovered())
        return AppColors::transparent;
    return isClose_ ? AppColors::windowCloseHover : AppColors::hover;
}

QColor CaptionButton::glyphColor() const
{
    // White only on the close button's own hover fill; the other buttons keep the muted glyph and
    // change just their fill.
    return hovered() && isClose_ ? AppColors::white : AppColors::muted;
}

bool CaptionButton::event(QEvent* event)
{
    // The style's tooltip comes sooner; this one waits for its own delay.
    if (event->type() == QEvent::ToolTip)
        return true;
    return Interactive::event(event);
}

void CaptionButton::enterEvent(QEnterEvent* event)
{
    // Starting a running timer restarts it, so each entry waits the full 600 ms.
    tooltipDelay_.start();
    Interactive::enterEvent(event);
}

void CaptionButton::leaveEvent(QEvent* event)
{
    // Stops a tooltip still waiting; the next call hides one already shown.
    tooltipDelay_.stop();
    QToolTip::hideText();
    Interactive::leaveEvent(event);
}

// The rest and hover fills are the same value because fillColor has already chosen by the hover
// state.
void CaptionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Its own fill under the pointer; the keys' focus is the kit's outline, as on every part that
    // paints itself.
    paintStateLook(p, *this, rect(), StateLook{.rest = fillColor(), .hover = fillColor()});
    icons::paint(p, QRectF(rect()), icon_, iconSize_, glyphColor());
}

WindowControls::WindowControls(QWidget* parent)
    : QWidget(parent),
      manager_(platform::windowManagerHandle()),
      minimize_(new CaptionButton(
          AppIcon("remove"), QStringLiteral("Minimize"), [this] { manager_->minimize(); }, false, 16, this)),
      maximize_(new CaptionButton(
          AppIcon("crop_square"), QStringLiteral("Maximize"), [] { toggleMaximize(); }, false, 15, this)),
      close_(new CaptionButton(
          AppIcon("close"), QStringLiteral("Close"), [this] { manager_->close(); }, true, 16, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    minimize_->setObjectName(QStringLiteral("windowMinimize"));
    maximize_->setObjectName(QStringLiteral("windowMaximize"));
    close_->setObjectName(QStringLiteral("windowClose"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(minimize_);
    row->addWidget(maximize_);
    row->addWidget(close_);
    // 3 times 46 gives 138 by 38, which fits in the 140 pixels of kWindowControlsInset.
    setFixedSize(3 * CaptionButton::width, CaptionButton::height);
}

void WindowControls::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Moving the row to another window hides and shows it again; without this check each show
    // would connect the signals once more.
    if (subscribed_)
        return;
    subscribed_ = true;
    // Disconnected when the buttons go away.
    connect(manager_.get(), &platform::WindowManager::maximized, this, [this] { setMaximized(true); });
    connect(manager_.get(), &platform::WindowManager::unmaximized, this, [this] { setMaximized(false); });
    // The signals report only changes, so a window maximised before the first show has to be read
    // here.
    setMaximized(manager_->isMaximized());
}

void WindowControls::setMaximized(bool on)
{
    maximized_ = on;
    if (on)
        maximize_->setLook(AppIcon("filter_none"), QStringLiteral("Restore"), 13);
    else
        maximize_->setLook(AppIcon("crop_square"), QStringLiteral("Maximize"), 15);
}

}  // namespace chrome_detail
