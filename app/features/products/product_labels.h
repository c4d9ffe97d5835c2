#pragma once

#include "state/records.h"

#include <QWidget>

class AppButton;
class AppTextField;
class UpiQrView;

namespace products {

// The QR labels dialog's body for a product whose code is saved: the preview card, the count,
// copy, PNG and print sheet.
class ProductLabelsBody : public QWidget {
    Q_OBJECT
public:
    explicit ProductLabelsBody(ProductPtr product, QWidget* parent = nullptr);

    const ProductPtr& product() const { return product_; }
    QWidget* preview() const { return preview_; }
    UpiQrView* symbol() const { return symbol_; }
    AppTextField* countField() const { return count_; }
    AppButton* copyButton() const { return copy_; }
    AppButton* pngButton() const { return png_; }
    AppButton* sheetButton() const { return sheet_; }

    // The preview card as drawn at a pixel ratio of 1, on white; null when it is not built.
    QImage renderPreview() const;

private:
    ProductPtr product_;
    QWidget* preview_;
    UpiQrView* symbol_;
    AppTextField* count_;
    AppButton* copy_;
    AppButton* png_;
    AppButton* sheet_;
};

}  // namespace products
