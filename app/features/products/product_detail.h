#pragma once

#include "state/records.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class DemoStore;
class QVBoxLayout;

namespace products {

enum class DetailTab { overview, history };

// The product detail sheet's body: header, labels button, the Overview and Stock history tabs.
// It looks the product up again at every rebuild (each store or product meta notification).
class ProductDetailBody : public QWidget {
    Q_OBJECT
public:
    ProductDetailBody(std::shared_ptr<DemoStore> store, QString productId, QWidget* sheet, QWidget* parent = nullptr);

    DetailTab tab() const { return tab_; }
    void setTab(DetailTab tab);
    const QString& chosenReason() const { return reason_; }
    void setReason(const QString& reason);

    // The current content, rebuilt in place; for tests.
    QWidget* content() const { return content_; }

private:
    void rebuild();
    QWidget* header(const ProductPtr& product);
    QWidget* overview(const ProductPtr& product);
    QWidget* history(const ProductPtr& product);
    QWidget* movementTable(const QList<StockMovement>& movements, const QString& unit);

    std::shared_ptr<DemoStore> store_;
    QString productId_;
    QPointer<QWidget> sheet_;
    DetailTab tab_ = DetailTab::overview;
    QString reason_ = QStringLiteral("All");
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
};

}  // namespace products
