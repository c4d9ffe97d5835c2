#pragma once

#include "ui/avatar_initials.h"

#include <optional>

// The shop's round logo: the picture at the logo URL, loaded through the platform's image loader
// (http and https only, no token, size-capped), or the initials of the shop name when there is no
// URL or the picture does not load.
class ShopLogo : public AvatarInitials {
    Q_OBJECT
public:
    ShopLogo(const QString& shopName, const std::optional<QString>& logoUrl, int size, QWidget* parent = nullptr);

    void setShop(const QString& shopName, const std::optional<QString>& logoUrl);
};
