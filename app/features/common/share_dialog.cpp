/*
 * Offers a prepared message for sharing through a set of action tiles. showShareDialog() moves the
 * request into a ShareBody, which keeps it in request_ because the tiles read it when tapped, not
 * when built. Opening a link, viewing the PDF and downloading run as tasks through runUiAction(),
 * while copying happens at once. Success toasts first ask stillOpen(), since the dialog may have
 * closed in the meantime.
 */
#include "features/common/share_dialog.h"

#include "api/downloads.h"
#include "core/state_error.h"
#include "features/common/share_links.h"
#include "i18n/i18n.h"
#include "platform/services.h"
#include "platform/url_launcher.h"
#include "ui/accessibility.h"
#include "ui/bordered_box.h"
#include "ui/state_look.h"
#include "ui/dialog.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/flow_layout.h"
#include "ui/interactive.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/ui_action.h"

#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace common {
namespace {

constexpr int kTileWidth = 158;

// One action of the dialog: icon, title and a one-line description on a bordered tile.
class ShareTile final : public Interactive {
public:
    ShareTile(AppIcon icon, const QString& title, const QString& description, QWidget* parent = nullptr)
        : Interactive(parent)
    {
        setFixedWidth(kTileWidth);
        // The name is given as a function that translates on each call, so it does not freeze the
        // language in use when the tile was built.
        accessibility::setNameSource(this, [title] { return trText(title); });
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(AppSpacing::s12, AppSpacing::s12, AppSpacing::s12, AppSpacing::s12);
        column->setSpacing(AppSpacing::s4);
        auto* glyph = new Glyph(icon, 20, AppColors::brand, this);
        column->addWidget(glyph, 0, Qt::AlignLeft);
        column->addSpacing(AppSpacing::s4);
        column->addWidget(new Tr(UiText(title), AppText::bodyStrong(), this));
        auto* line = new Tr(UiText(description), AppText::caption(), this);
        line->setElideMode(Qt::ElideRight);
        column->addWidget(line);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintStateLook(painter, *this, rect(),
                       StateLook{.rest = AppColors::surface,
                                 .border = AppColors::border,
                                 .hoverBorder = AppColors::borderStrong,
                                 .radius = AppRadius::br});
    }
};

// The message: a light box, the text exactly as given and selectable.
class MessageBox final : public QWidget {
public:
    // `label` is an output: it refers to the caller's pointer and is set here, which is how
    // ShareBody gets message_ while this box owns the widget.
    MessageBox(const QString& text, QLabel*& label, QWidget* parent = nullptr) : QWidget(parent)
    {
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("shareMessage"));
        applyTextStyle(label, AppText::body());
        // Keeps characters such as "<" and "&" as they are, so the text on screen is the same text
        // that gets copied or sent.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setText(text);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12);
        box->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBorderedBox(painter, rect(), AppColors::canvas, AppColors::border, AppRadius::br);
    }
};

}  // namespace

ShareBody::ShareBody(ShareRequest request, QWidget* parent)
    : QWidget(parent), request_(std::move(request)), tileWrap_(new QWidget(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);
    column->addWidget(new MessageBox(request_.text, message_, this));

    // Constructed with tileWrap_ as its parent, the layout installs itself there and is owned by
    // it. addTile() reaches it through tileWrap_->layout(), so this line must come before the
    // first tile.
    new FlowLayout(AppSpacing::s10, AppSpacing::s10, tileWrap_);
    tileWrap_->layout()->setContentsMargins(0, 0, 0, 0);
    addTile(QStringLiteral("shareWhatsApp"), AppIcon("chat"), trKey(QStringLiteral("WhatsApp")),
            trKey(QStringLiteral("Send as message")), [this] { openLink(whatsAppLink(request_.text)); });
    addTile(QStringLiteral("shareEmail"), AppIcon("mail"), trKey(QStringLiteral("Email")),
            trKey(QStringLiteral("Open mail draft")),
            [this] { openLink(mailLink(request_.fileName.value_or(QStringLiteral("Mintora")), request_.text)); });
    addTile(QStringLiteral("shareCopy"), AppIcon("content_copy"), trKey(QStringLiteral("Copy text")),
            trKey(QStringLiteral("To clipboard")), [this] { copy(); });
    // Both conditions are needed: viewPdf() hands the callback on without testing it, so the tile
    // must not exist when the callback is empty.
    if (request_.hasPdf && request_.onViewPdf)
        addTile(QStringLiteral("shareViewPdf"), AppIcon("picture_as_pdf"), trKey(QStringLiteral("View PDF")),
                trKey(QStringLiteral("Open in new tab")), [this] { viewPdf(); });
    // This tile is present for every request. Its wording follows hasPdf while download() goes by
    // onDownload, so a request with a PDF has to set both.
    addTile(QStringLiteral("shareDownload"), AppIcon("download"),
            request_.hasPdf ? trKey(QStringLiteral("Download PDF")) : trKey(QStringLiteral("Download text")),
            request_.hasPdf ? trKey(QStringLiteral("Save PDF to device")) : trKey(QStringLiteral("Save receipt text")),
            [this] { download(); });
    column->addWidget(tileWrap_);

    hint_ = new Tr(request_.hasPdf ? UiText(u"Download the PDF first, then attach it in WhatsApp or Email.")
                                   : UiText(u"Review the message in your sharing app before sending."),
                   AppText::caption(), this);
    hint_->setObjectName(QStringLiteral("shareHint"));
    hint_->setWordWrap(true);
    column->addWidget(hint_);
}

// The tiles appear in the order of the calls, and tiles_ records the same order. `name` is the
// object name, not a visible text.
void ShareBody::addTile(const QString& name, AppIcon icon, const QString& title, const QString& description,
                        std::function<void()> onTap)
{
    auto* tile = new ShareTile(icon, title, description, tileWrap_);
    tile->setObjectName(name);
    tile->setOnTap(std::move(onTap));
    tileWrap_->layout()->addWidget(tile);
    tiles_.append(tile);
}

bool ShareBody::stillOpen() const
{
    return inOpenOverlay(parentWidget());
}

void ShareBody::openLink(const QString& link)
{
    runUiAction(this, [link]() -> QCoro::Task<> {
        // The link must arrive percent-encoded: fromEncoded() keeps its escapes, and strict mode
        // gives an invalid URL for a malformed link instead of repairing it. A launch that fails
        // is thrown as a StateError, so it ends the action as a failure.
        if (!platform::urlLauncher().open(QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode)))
            throw StateError(QStringLiteral("Could not open the sharing app. Copy the text instead."));
        co_return;
    });
}

void ShareBody::copy()
{
    // Not through runUiAction: copying is instant and must work while another action runs.
    platform::clipboard().setText(request_.text);
    // The text is already on the clipboard at this point; the check decides only whether the toast
    // appears.
    if (stillOpen())
        AppToast::success(this, u"Copied to clipboard.");
}

void ShareBody::viewPdf()
{
    runUiAction(this, request_.onViewPdf);
}

void ShareBody::download()
{
    // The task holds its own copies of the callback, text and name and does not capture `this`, so
    // the work itself does not depend on the body's members. Without a download callback the
    // message is saved as UTF-8 text: a file name of "INV-7" gives "INV-7.txt", and a missing one
    // gives "receipt.txt".
    auto work = [onDownload = request_.onDownload, text = request_.text,
                 name = request_.fileName.value_or(QStringLiteral("receipt"))]() -> QCoro::Task<> {
        if (onDownload)
            co_await onDownload();
        else
            co_await saveDownload(text.toUtf8(), name + QStringLiteral(".txt"));
    };
    runUiAction(this, std::move(work), {.onSuccess = [this] {
                    if (stillOpen())
                        AppToast::success(this, u"Download ready.");
                }});
}

}  // namespace common

QCoro::Task<> showShareDialog(QWidget* context, ShareRequest request)
{
    // The title is copied here and the subtitle just below, both before the request is moved into
    // the body; read after that move, they could be empty.
    const UiText title = request.title;
    // A named value, not a braced temporary inside the co_await: g++ 12 destroys such a
    // temporary twice.
    AppDialogOptions options{.subtitle = request.subtitle, .scrollable = true};
    auto* body = new common::ShareBody(std::move(request));
    // The dialog's result is ignored: the tiles do their work while it is open, and this task
    // completes once it has closed.
    co_await showAppDialog<bool>(context, body, title, AppSizes::dialog560, std::move(options));
}
