/*
 * Wraps the account settings page in a plain section widget with no margins: the constructor hands
 * its arguments over to the page, which it owns as a child, and a later change of the
 * compact-layout flag is passed straight on.
 */
#include "features/settings/settings.h"

#include "features/settings/account_settings_view.h"

#include <QVBoxLayout>

SettingsView::SettingsView(std::shared_ptr<DemoStore> store, bool compactWorkspace,
                           std::function<void(bool)> setCompactWorkspace,
                           std::function<void(const QString&)> openSectionSlug, QWidget* parent)
    : QWidget(parent),
      page_(new settings::AccountSettingsView(std::move(store), compactWorkspace, std::move(setCompactWorkspace),
                                              std::move(openSectionSlug), this))
{
    setObjectName(QStringLiteral("section-settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
}

void SettingsView::setCompactWorkspace(bool compact)
{
    page_->setCompactWorkspace(compact);
}
