#include "features/settings/shop_logo.h"

ShopLogo::ShopLogo(const QString& shopName, const std::optional<QString>& logoUrl, int size, QWidget* parent)
    : AvatarInitials(shopName, size, parent)
{
    setShop(shopName, logoUrl);
}

void ShopLogo::setShop(const QString& shopName, const std::optional<QString>& logoUrl)
{
    setName(shopName);
    // An empty URL loads nothing and leaves the initials.
    setImageUrl(logoUrl.value_or(QString()));
}
