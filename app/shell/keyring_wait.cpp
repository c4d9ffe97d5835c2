/*
 * Builds the waiting page: one centred, wrapping, muted line on a white ground. The given parent
 * owns the page, and the page owns its layout and text.
 */
#include "shell/keyring_wait.h"

#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QVBoxLayout>

QWidget* keyringWaitPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("keyringWait"));
    // A plain child widget does not paint its palette's Window colour without this.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, AppColors::white);
    page->setPalette(palette);
    auto* layout = new QVBoxLayout(page);
    auto* text =
        new Tr(u"Waiting for the keyring to be unlocked", AppText::bodyLarge().withColor(AppColors::muted), page);
    text->setObjectName(QStringLiteral("keyringWaitText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    return page;
}
