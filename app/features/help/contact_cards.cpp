/*
 * Builds a contact card, with an icon tile beside two lines of text, and a dialog that shows one
 * contact value to select or copy. Both keep captions apart from values: captions go through Tr,
 * while a value is shown as it was given. The card and the dialog do not call each other; the
 * caller supplies the content of each.
 */
#include "features/help/contact_cards.h"

#include "features/help/overlay_wait.h"
#include "features/help/plain_label.h"

#include "i18n/i18n.h"
#include "platform/services.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/dropdown.h"
#include "ui/fields/glyph.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace help {

namespace {

// The card's icon on a rounded square in a light tint of the accent.
class AccentTile : public QWidget {
public:
    AccentTile(AppIcon icon, QColor accent, QWidget* parent) : QWidget(parent), accent_(accent)
    {
        // A glyph of 20 centred in a tile of 40 leaves 10 on each side.
        setFixedSize(40, 40);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Glyph(icon, 20, accent, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would draw an outline around the tile.
        painter.setPen(Qt::NoPen);
        // A copy, so that accent_ itself keeps its full strength and only the background is faint.
        QColor tint = accent_;
        tint.setAlphaF(0.12);
        painter.setBrush(tint);
        painter.drawRoundedRect(rect(), AppRadius::br, AppRadius::br);
    }

private:
    QColor accent_;
};

}  // namespace

ContactCard::ContactCard(const Content& content, QWidget* parent)
    : AppCard(nullptr, QMargins(AppSpacing::s16, AppSpacing::s16, AppSpacing::s16, AppSpacing::s16), parent)
{
    setColor(AppColors::surface);
    auto* inner = new QWidget(this);
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s12);
    row->addWidget(new AccentTile(content.icon, content.accent, inner), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::s2);
    auto* title = new Tr(UiText(content.title), AppText::bodyStrong(), inner);
    title->setObjectName(QStringLiteral("contactTitle"));
    title->setElideMode(Qt::ElideRight);
    texts->addWidget(title);
    // A value is data and must not be looked up as a caption, so it gets a plain elided label
    // instead of a Tr.
    if (content.subtitleIsValue) {
        auto* value = new ElidedText(inner);
        value->setObjectName(QStringLiteral("contactValue"));
        value->setStyleAndText(AppText::caption(), content.subtitle);
        texts->addWidget(value);
    } else {
        auto* caption = new Tr(UiText(content.subtitle), AppText::caption(), inner);
        // The same object name as in the other branch, so the second line is found whichever kind
        // it is.
        caption->setObjectName(QStringLiteral("contactValue"));
        caption->setElideMode(Qt::ElideRight);
        texts->addWidget(caption);
    }
    row->addLayout(texts, 1);
    // The base class was given no child, so the finished content is handed over here.
    setChild(inner);
    // Four share one line however narrow the page: the texts give way.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// An ordinary function that returns a task, not a coroutine: the dialog's content is built during
// the call, and the caller awaits the task from untilClosed.
QCoro::Task<> showContactDialog(QWidget* page, ContactRequest request)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s12);
    auto* line = new QHBoxLayout;
    line->setSpacing(AppSpacing::s10);
    line->addWidget(new Glyph(request.icon, 22, AppColors::brand, body), 0, Qt::AlignVCenter);
    QLabel* value = plainLabel(request.value, AppText::panelTitle(), body, false);
    value->setObjectName(QStringLiteral("contactDialogValue"));
    // Lets the user select part of the value by mouse or keyboard, besides copying all of it with
    // the button.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    line->addWidget(value, 1);
    column->addLayout(line);
    auto* description = new Tr(UiText(request.description), AppText::body(), body);
    description->setWordWrap(true);
    column->addWidget(description);

    auto* close = new AppButton(u"Close", AppButtonVariant::secondary, AppButtonSize::md);
    close->setObjectName(QStringLiteral("contactClose"));
    close->setOnPressed([close] { closeOverlay(close); });
    auto* copy = new AppButton(u"Copy", AppButtonVariant::primary, AppButtonSize::md);
    copy->setObjectName(QStringLiteral("contactCopy"));
    copy->setIcon(AppIcon("content_copy"));
    // The text is copied because the request ends with this function, while the press comes later.
    // The page is held by a QPointer because it may be gone by then.
    copy->setOnPressed([copy, text = request.value, shown = QPointer<QWidget>(page)] {
        platform::clipboard().setText(text);
        closeOverlay(copy);
        // Shown on the page, since the dialog that held the button is closing; without the page
        // the value is still copied, with no toast.
        if (shown)
            AppToast::success(shown, UiText(u"%1 copied").arg(text));
    });

    AppDialogOptions options;
    options.actions = {close, copy};
    return untilClosed(showAppDialog<bool>(page, body, UiText(request.title), AppSizes::dialog440, std::move(options)));
}

}  // namespace help
