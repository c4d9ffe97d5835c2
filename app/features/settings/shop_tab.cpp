/*
 * Shows the stored shop profile for reading: shop details in one panel, GST and payment details in
 * two more beside it. The constructor builds the widgets without values, then refresh() fills them
 * from the account store, and does so again after each store or language change. The shop rows are
 * made anew on every refresh, while the GST and payment rows are made once and found again by
 * object name. Editing is left to the callback behind the edit button.
 */
#include "features/settings/shop_tab.h"

#include "features/account/account.h"
#include "features/settings/page_parts.h"
#include "features/settings/shop_logo.h"
#include "features/settings/shop_texts.h"
#include "i18n/i18n.h"
#include "state/account_store.h"
#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/detail_row.h"
#include "ui/overlay_chrome.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace settings {

namespace {

constexpr int kLogoSize = 56;
constexpr qreal kLabelWidth = 130;

}  // namespace

ShopTab::ShopTab(std::function<void()> onEdit, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsShopTab"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s20);
    // The stretch factors 3 and 2 give this panel about three fifths of the width. AlignTop keeps
    // the shorter side from being stretched to the height of the taller one.
    row->addWidget(buildShopPanel(std::move(onEdit)), 3, Qt::AlignTop);
    row->addWidget(buildSidePanels(), 2, Qt::AlignTop);

    // Connected after the panels are built, because refresh() uses their labels and rows without
    // testing for null.
    connect(&AccountStore::instance(), &AccountStore::changed, this, &ShopTab::refresh);
    // Runs now, and again whenever the language changes ("Not Added" and the type labels follow).
    retranslate(this, [this] { refresh(); });
}

QWidget* ShopTab::buildShopPanel(std::function<void()> onEdit)
{
    QVBoxLayout* column = nullptr;
    // columnBody returns the body widget and sets column to its layout; the null above is only a
    // starting value.
    QWidget* body = columnBody(this, column);

    auto* head = new QHBoxLayout;
    head->setSpacing(AppSpacing::s14);
    logo_ = new ShopLogo(QString(), std::nullopt, kLogoSize, body);
    logo_->setFixedSize(kLogoSize, kLogoSize);
    head->addWidget(logo_);
    auto* names = new QVBoxLayout;
    names->setSpacing(AppSpacing::s2);
    names->addStretch(1);
    shopName_ = plainLabel(QString(), AppText::sectionTitle(), body);
    shopName_->setObjectName(QStringLiteral("settingsShopName"));
    names->addWidget(shopName_);
    ownerLine_ = plainLabel(QString(), AppText::body().withColor(AppColors::muted), body);
    ownerLine_->setObjectName(QStringLiteral("settingsOwnerLine"));
    names->addWidget(ownerLine_);
    names->addStretch(1);
    head->addLayout(names, 1);
    column->addLayout(head);
    column->addSpacing(AppSpacing::s14);
    column->addWidget(overlay_chrome::divider());
    column->addSpacing(AppSpacing::s6);
    // The rows get a layout of their own, so refresh() can empty it without touching the header
    // and divider above.
    infoRows_ = new QVBoxLayout;
    infoRows_->setSpacing(0);
    column->addLayout(infoRows_);

    auto* panel = new AppPanel(u"Shop details", body, this);
    panel->setSubtitle(u"Shown on bills and in the workspace header");
    auto* edit = new AppButton(u"Edit shop details", AppButtonVariant::secondary, AppButtonSize::sm);
    edit->setObjectName(QStringLiteral("shopTabEdit"));
    edit->setIcon(AppIcon("edit"));
    edit->setOnPressed(std::move(onEdit));
    panel->setTrailing(edit);
    return panel;
}

// Adds a row without a value. The object name is its key: refresh() finds the row by it, so it
// must be unique within the tab.
DetailRow* ShopTab::addDetail(QVBoxLayout* column, const QString& name, const QString& label)
{
    // The layout must already belong to a widget, as that widget becomes the row's parent.
    auto* row = new DetailRow(UiText(label), UiText(), kLabelWidth, column->parentWidget());
    row->setObjectName(name);
    column->addWidget(row);
    return row;
}

QWidget* ShopTab::buildSidePanels()
{
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s20);

    QVBoxLayout* gst = nullptr;
    QWidget* gstBody = columnBody(side, gst);
    gst->setSpacing(AppSpacing::s10);
    addDetail(gst, QStringLiteral("gstBilling"), trKey(QStringLiteral("GST Billing")));
    addDetail(gst, QStringLiteral("gstin"), trKey(QStringLiteral("GSTIN")));
    // refresh() hides this row while GST billing is off.
    addDetail(gst, QStringLiteral("defaultGst"), trKey(QStringLiteral("Default GST")));
    column->addWidget(new AppPanel(u"GST details", gstBody, side));

    QVBoxLayout* payment = nullptr;
    QWidget* paymentBody = columnBody(side, payment);
    payment->setSpacing(AppSpacing::s10);
    addDetail(payment, QStringLiteral("upiId"), trKey(QStringLiteral("UPI ID")));
    addDetail(payment, QStringLiteral("accountHolder"), trKey(QStringLiteral("Account Holder")));
    addDetail(payment, QStringLiteral("accountNumber"), trKey(QStringLiteral("Account Number")));
    addDetail(payment, QStringLiteral("ifsc"), trKey(QStringLiteral("IFSC Code")));
    addDetail(payment, QStringLiteral("bankName"), trKey(QStringLiteral("Bank Name")));
    auto* paymentPanel = new AppPanel(u"Payment details", paymentBody, side);
    paymentPanel->setSubtitle(u"Used for payment QR and Net Banking details");
    column->addWidget(paymentPanel);
    return side;
}

DetailRow* ShopTab::detailRow(const QString& name) const
{
    // Searches all levels below the tab and gives null for an unknown name. refresh() uses the
    // result directly, so a row must be renamed in both places.
    return findChild<DetailRow*>(name);
}

// Reads back the value shown in a shop row. The label is compared with the property set in
// refresh(), so it must be the same key string, not the text on screen. An unknown label gives an
// empty string.
QString ShopTab::shopValue(const QString& label) const
{
    for (int i = 0; i < infoRows_->count(); ++i) {
        QWidget* row = infoRows_->itemAt(i)->widget();
        if (!row || row->property("label").toString() != label)
            continue;
        // Tr labels are skipped as translated captions; the first other label in the row is taken
        // as the value.
        for (const QLabel* text : row->findChildren<QLabel*>())
            if (!qobject_cast<const Tr*>(text))
                return text->text();
    }
    return {};
}

void ShopTab::refresh()
{
    const BusinessProfile& profile = AccountStore::instance().profile();
    logo_->setShop(profile.businessName, profile.logo);
    shopName_->setText(profile.businessName);
    ownerLine_->setText(profile.ownerName + QStringLiteral("  ·  ") + profile.phone);

    // The rows are fixed label and value pairs: made afresh from the profile.
    while (QLayoutItem* item = infoRows_->takeAt(0)) {
        // A layout item does not own its widget, so the two are freed separately. deleteLater()
        // keeps the old row as a child of the tab until the event loop runs, but it has left
        // infoRows_, so shopValue() no longer sees it.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The values are finished strings in the current language, which is why a language change has
    // to build the rows again.
    const struct {
        AppIcon icon;
        QString label;
        QString value;
    } rows[] = {
        {AppIcon("storefront"), trKey(QStringLiteral("Shop Name")), shopNameOrNotSet(profile.businessName)},
        {AppIcon("person"), trKey(QStringLiteral("Owner Name")), valueOrNotAdded(profile.ownerName)},
        {AppIcon("category"), trKey(QStringLiteral("Business Type")), businessTypeLabel(profile.businessType).shown()},
        {AppIcon("phone"), trKey(QStringLiteral("Mobile Number")), valueOrNotAdded(profile.phone)},
        {AppIcon("mail"), trKey(QStringLiteral("Email Address")), valueOrNotAdded(profile.email)},
        {AppIcon("location_on"), trKey(QStringLiteral("Address")), valueOrNotAdded(profile.address)},
    };
    for (const auto& row : rows) {
        QWidget* info = accountInfoRow(row.icon, row.label, row.value, this);
        // Keeps the key on the row so that shopValue() can find it whatever the language.
        info->setProperty("label", row.label);
        infoRows_->addWidget(info);
    }

    detailRow(QStringLiteral("gstBilling"))->setValue(profile.gstEnabled ? UiText(u"Enabled") : UiText(u"Off"));
    // Profile data goes in with asIs, so it is not treated as a text to translate.
    detailRow(QStringLiteral("gstin"))->setValue(UiText::asIs(valueOrNotAdded(profile.gstin)));
    DetailRow* defaultGst = detailRow(QStringLiteral("defaultGst"));
    defaultGst->setValue(UiText::asIs(defaultGstText(profile.defaultGstRate)));
    // The value is set even when the row is hidden, so it is right as soon as billing is on.
    defaultGst->setVisible(profile.gstEnabled);

    detailRow(QStringLiteral("upiId"))->setValue(UiText::asIs(valueOrNotAdded(profile.upiId)));
    detailRow(QStringLiteral("accountHolder"))->setValue(UiText::asIs(valueOrNotAdded(profile.accountHolderName)));
    // The one value here that is masked; the stored number itself is not passed to the row.
    detailRow(QStringLiteral("accountNumber"))->setValue(UiText::asIs(maskedAccountNumber(profile.accountNumber)));
    detailRow(QStringLiteral("ifsc"))->setValue(UiText::asIs(valueOrNotAdded(profile.ifsc)));
    detailRow(QStringLiteral("bankName"))->setValue(UiText::asIs(valueOrNotAdded(profile.bankName)));
}

}  // namespace settings
