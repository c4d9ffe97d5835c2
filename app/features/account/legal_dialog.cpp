/*
 * Shows one published legal document in a dialog with a single Close button, letting the content
 * widget do its own fetching, and finishes when the dialog does.
 */
#include "features/account/account.h"
#include "features/account/legal_documents.h"
#include "i18n/i18n.h"
#include "ui/app_button.h"
#include "ui/dialog.h"
#include "ui/overlay_route.h"
#include "ui/ui_guard.h"

QCoro::Task<> showLegalDialog(QWidget* context, bool privacyPolicy)
{
    auto* body = new PublishedLegalContent(privacyPolicy);
    auto* close = new AppButton(u"Close", AppButtonVariant::secondary, AppButtonSize::md);
    close->setObjectName(QStringLiteral("legalClose"));
    // The handler holds the button through a guard, not a bare pointer, and passes the button
    // itself to closeOverlay to say which overlay is meant.
    close->setOnPressed(UiGuard<AppButton>(close).bind([](AppButton& closer) { closeOverlay(&closer); }));
    AppDialogOptions options;
    options.actions = {close};
    const UiText title = privacyPolicy ? UiText(u"Privacy Policy") : UiText(u"Terms of Service");
    auto shown = showAppDialog<int>(context, body, title, 720, options);
    co_await std::move(shown);
}
