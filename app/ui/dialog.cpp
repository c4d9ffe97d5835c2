/*
 * Builds the cards of centred dialogs and opens them over a window. A card is handed to a
 * PanelRoute on the window's overlay layer, its buttons end it through closeOverlay, and the value
 * given there reaches the caller through the route's outcome. AppDialog frames a body supplied by
 * the caller, while ConfirmCard holds a fixed question that showConfirmDialog waits on and turns
 * into a bool. Both cards paint their own surface and border.
 */
#include "ui/dialog.h"

#include "ui/accessibility.h"
#include "ui/app_button.h"
#include "ui/app_icon_button.h"
#include "ui/bordered_box.h"
#include "ui/count_badge.h"
#include "ui/fields/glyph.h"
#include "ui/overlay_chrome.h"
#include "ui/overlay_layer.h"
#include "ui/overlay_panel.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

AppDialog::AppDialog(const UiText& title, QWidget* body, AppDialogOptions options, QWidget* parent)
    : QWidget(parent), body_(body), bodyFrame_(new QWidget)
{
    auto* column = new QVBoxLayout(this);
    // One pixel on each side stays free for the border that paintEvent draws. heightForWidth
    // counts the same pixels, so the two must change together.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* close = new AppIconButton(AppIcon("close"), 32);
    close->setTooltip(u"Close");
    // Closes without a value, which a waiting showAppDialog reports as nullopt.
    close->setOnPressed([this] { closeOverlay(this); });
    closeButton_ = close;
    header_ = overlay_chrome::header(title, options.subtitle, 0, close);
    column->addWidget(header_);
    column->addWidget(overlay_chrome::divider());

    auto* bodyLayout = new QVBoxLayout(bodyFrame_);
    bodyLayout->setContentsMargins(24, 20, 24, 20);
    bodyLayout->addWidget(body_);
    if (options.scrollable) {
        scroll_ = overlay_chrome::scrollArea(bodyFrame_);
        // The dialog paints the card; a filled viewport or body (QScrollArea fills the widget it
        // is given) would square off its rounded bottom corners and cut the border short.
        scroll_->viewport()->setAutoFillBackground(false);
        // This has to follow the hand-over to the scroll area, which turns the fill on when it
        // takes the widget.
        bodyFrame_->setAutoFillBackground(false);
        column->addWidget(scroll_, 1);
    } else {
        column->addWidget(bodyFrame_, 1);
    }

    if (!options.actions.isEmpty()) {
        column->addWidget(overlay_chrome::divider());
        // Without actions footer_ stays null, which heightForWidth and paintEvent test before they
        // use it.
        footer_ = overlay_chrome::footer(options.actions);
        // Painted by the dialog, inside its rounded corners.
        footer_->setAutoFillBackground(false);
        column->addWidget(footer_);
    }
}

void AppDialog::setSubtitle(const UiText& subtitle)
{
    // The label is looked up by its object name in the header; when there is none, the call
    // changes nothing.
    if (auto* label = header_->findChild<Tr*>(QStringLiteral("overlaySubtitle")))
        label->setText(subtitle);
}

int AppDialog::heightForWidth(int width) const
{
    // The body's own layout decides: a wrapped text grows with less width, a fixed block does not.
    QLayout* bodyLayout = bodyFrame_->layout();
    // The two border pixels are not available to the body. Its layout counts its own 24 and 20
    // pixel margins itself.
    const int inner = qMax(0, width - 2);
    const int content =
        bodyLayout->hasHeightForWidth() ? bodyLayout->totalHeightForWidth(inner) : bodyLayout->totalSizeHint().height();
    // Adds the border, the header, the divider and the content, then a second divider with the
    // footer. A header of 60, a content of 200 and a footer of 56 give 2 + 60 + 1 + 200 + 1 + 56 =
    // 320. The body counts in full even when it scrolls; the limit is given to the route as
    // maxHeight.
    int height = 2 + header_->sizeHint().height() + 1 + content;
    if (footer_)
        height += 1 + footer_->sizeHint().height();
    return height;
}

void AppDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::border, 1));
    painter.setBrush(AppColors::surface);
    // Half a pixel inwards, the 1 pixel pen covers whole pixels at the widget's edge instead of
    // being cut in half.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(frame, AppRadius::brLg, AppRadius::brLg);
    // The footer's band is filled through the rounded outline, so its lower corners follow the
    // card. The column's margin keeps the band off the straight border lines drawn before it.
    if (footer_) {
        QPainterPath clip;
        clip.addRoundedRect(frame, AppRadius::brLg, AppRadius::brLg);
        painter.setClipPath(clip);
        painter.fillRect(footer_->geometry(), AppColors::canvas);
    }
}

std::shared_ptr<OverlayOutcome> openAppDialog(QWidget* context, QWidget* body, const UiText& title, double width,
                                              AppDialogOptions options)
{
    OverlayLayer* layer = context ? OverlayLayer::install(context->window()) : nullptr;
    if (!layer) {
        // The body and the actions belong to this function even when it fails. No dialog will
        // adopt them here, so they are deleted, and the caller must not touch them after a null
        // outcome.
        delete body;
        qDeleteAll(options.actions);
        return nullptr;
    }
    // The options are moved from here on, so the actions cannot be read from them any more.
    auto* dialog = new AppDialog(title, body, std::move(options));
    PanelRoute::Frame frame;
    frame.width = qRound(width);
    frame.maxHeight = AppDialog::maxHeight;
    auto* route = new PanelRoute(layer, dialogLook(QStringLiteral("Dismiss")), frame, dialog);
    route->open();
    return route->outcome();
}

namespace {

// The confirmation card: a round badge, the title and message, "Cancel" and the confirm button.
class ConfirmCard final : public QWidget {
public:
    // Hands the confirm button out through confirmOut, because the route that needs it as focus
    // target is created after the card.
    ConfirmCard(const ConfirmDialogRequest& request, AppButton*& confirmOut)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(20);

        auto* top = new QHBoxLayout;
        top->setSpacing(14);
        auto* badge = new Glyph(request.danger ? AppIcon("delete") : AppIcon("help_outline"), 19,
                                request.danger ? AppColors::danger : AppColors::brand);
        // The glyph is 19 pixels in a 36 pixel square; paintEvent uses the square's geometry for
        // the circle behind it.
        badge->setFixedSize(36, 36);
        badge_ = badge;
        badgeFill_ = request.danger ? AppColors::dangerSoft : AppColors::brandSoft;
        top->addWidget(badge, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        auto* title = new Tr(request.title, AppText::panelTitle());
        title->setObjectName(QString::fromLatin1(accessibility::kTitleName));
        title->setWordWrap(true);
        auto* message = new Tr(request.message, AppText::body());
        message->setObjectName(QString::fromLatin1(accessibility::kMessageName));
        message->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(message);
        top->addLayout(texts, 1);
        column->addLayout(top);

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        auto* cancel = new AppButton(u"Cancel", AppButtonVariant::secondary, AppButtonSize::md);
        // Cancel closes with an explicit false, unlike a dismissal, which carries no value.
        // showConfirmDialog turns both into false.
        cancel->setOnPressed([this] { closeOverlay(this, false); });
        auto* confirm =
            new AppButton(request.confirmLabel, request.danger ? AppButtonVariant::danger : AppButtonVariant::primary,
                          AppButtonSize::md);
        confirm->setOnPressed([this] { closeOverlay(this, true); });
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        column->addLayout(buttons);
        confirmOut = confirm;
    }

    bool hasHeightForWidth() const override { return true; }
    // The message wraps, so the height the card needs depends on the width it is given.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBorderedBox(painter, rect(), AppColors::surface, AppColors::border, AppRadius::brLg);
        painter.setPen(Qt::NoPen);
        painter.setBrush(badgeFill_);
        // A parent paints before its children, so the circle lies under the glyph. The badge is a
        // direct child of the card, and its geometry is therefore already in the card's
        // coordinates.
        painter.drawEllipse(QRectF(badge_->geometry()));
    }

private:
    QWidget* badge_;
    QColor badgeFill_;
};

}  // namespace

QCoro::Task<bool> showConfirmDialog(QWidget* context, ConfirmDialogRequest request)
{
    OverlayLayer* layer = context ? OverlayLayer::install(context->window()) : nullptr;
    // A question that cannot be shown counts as not confirmed.
    if (!layer)
        co_return false;
    AppButton* confirm = nullptr;
    auto* card = new ConfirmCard(request, confirm);
    PanelRoute::Frame frame;
    frame.width = 420;
    auto* route = new PanelRoute(layer, dialogLook(QStringLiteral("Dismiss")), frame, card);
    route->setFocusTarget(confirm);
    route->open();
    auto outcome = route->outcome();
    // Confirm gives true, Cancel gives false, and an outcome without a bool falls back to false.
    co_return overlayValue<bool>(co_await waitFor(outcome)).value_or(false);
}
