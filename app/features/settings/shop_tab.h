#pragma once

#include <QWidget>

#include <functional>

class DetailRow;
class QLabel;
class QVBoxLayout;
class ShopLogo;

namespace settings {

// "Shop profile": the shop details beside the GST and payment details, read-only, with a way into
// the editor. Follows the account store and the language.
class ShopTab : public QWidget {
    Q_OBJECT
public:
    ShopTab(std::function<void()> onEdit, QWidget* parent = nullptr);

    // The value shown in the shop details row of that label ("Shop Name", "Owner Name", ...).
    QString shopValue(const QString& label) const;
    DetailRow* detailRow(const QString& name) const;
    QLabel* shopName() const { return shopName_; }
    QLabel* ownerLine() const { return ownerLine_; }
    ShopLogo* logo() const { return logo_; }

private:
    QWidget* buildShopPanel(std::function<void()> onEdit);
    QWidget* buildSidePanels();
    DetailRow* addDetail(QVBoxLayout* column, const QString& name, const QString& label);
    void refresh();

    ShopLogo* logo_;
    QLabel* shopName_;
    QLabel* ownerLine_;
    QVBoxLayout* infoRows_;
};

}  // namespace settings
