/*
 * Declares the form widget that edits one ProductDraft and the static submit() that validates and
 * saves it. The constructor runs the section builders, which create the input widgets and store
 * them in the pointers below; refresh() and its two helpers then keep those widgets in step with
 * the draft. The accessors hand out the same widgets, which the form goes on controlling.
 */
#pragma once

#include "features/products/product_draft.h"

#include <QPointer>
#include <QWidget>

#include <memory>

// Forward declarations suffice because the header holds these types by pointer; the source file
// includes the full ones.
class AppButton;
class AppDatePickerField;
class AppTextField;
class ChoiceChipsBase;
class QLabel;
class Tr;
template <typename T>
class AppDropdown;

namespace products {

class ProductThumb;

// The product form's body over its draft: photo, details, pricing with its hints, inventory. It
// validates only when saved.
class ProductFormBody : public QWidget {
    Q_OBJECT
public:
    ProductFormBody(std::shared_ptr<ProductDraft> draft, QWidget* parent = nullptr);

    // Returned by reference; a caller that must outlive the form should copy the shared_ptr.
    const std::shared_ptr<ProductDraft>& draft() const { return draft_; }
    // Validates; when valid saves the draft. True once saved.
    static QCoro::Task<bool> submit(QPointer<ProductFormBody> body);

    AppTextField* nameField() const { return name_; }
    AppTextField* skuField() const { return sku_; }
    AppTextField* hsnField() const { return hsn_; }
    AppTextField* barcodeField() const { return barcode_; }
    AppTextField* batchField() const { return batch_; }
    AppTextField* descriptionField() const { return description_; }
    AppTextField* salePriceField() const { return salePrice_; }
    AppTextField* purchasePriceField() const { return purchasePrice_; }
    AppTextField* gstField() const { return gst_; }
    AppTextField* stockField() const { return stock_; }
    AppTextField* thresholdField() const { return threshold_; }
    AppDatePickerField* expiryField() const { return expiry_; }
    AppButton* clearDateButton() const { return clearDate_; }
    AppButton* choosePhotoButton() const { return choosePhoto_; }
    QWidget* scanButton() const { return scan_; }
    AppDropdown<QString>* categoryField() const { return category_; }
    AppDropdown<QString>* unitField() const { return unit_; }
    // Fetch this again after a GST change: refreshChips() deletes the old row and makes a new one,
    // so a kept pointer can dangle.
    ChoiceChipsBase* gstChips() const { return chips_; }
    QLabel* gstSplitLabel() const { return split_; }
    QLabel* marginLabel() const { return margin_; }
    QLabel* photoNameLabel() const { return photoName_; }
    ProductThumb* thumb() const { return thumb_; }

private:
    // Each builder also assigns the member pointers of its section, so it is meant to run once,
    // from the constructor.
    QWidget* photoRow();
    QWidget* detailsSection();
    QWidget* pricingSection();
    QWidget* inventorySection();
    AppTextField* textField(const QString& label, const QString& hint, QString ProductFields::*field);
    void refresh();
    void refreshHints();
    void refreshChips();
    static QCoro::Task<> scanInto(QPointer<ProductFormBody> body);

    // Shared, so a pending photo pick or save can hold the draft after the form is closed.
    std::shared_ptr<ProductDraft> draft_;
    ProductThumb* thumb_ = nullptr;
    QLabel* photoName_ = nullptr;
    AppButton* choosePhoto_ = nullptr;
    AppTextField* name_ = nullptr;
    AppTextField* sku_ = nullptr;
    AppTextField* hsn_ = nullptr;
    AppTextField* barcode_ = nullptr;
    AppTextField* batch_ = nullptr;
    AppTextField* description_ = nullptr;
    AppTextField* salePrice_ = nullptr;
    AppTextField* purchasePrice_ = nullptr;
    AppTextField* gst_ = nullptr;
    AppTextField* stock_ = nullptr;
    AppTextField* threshold_ = nullptr;
    AppDatePickerField* expiry_ = nullptr;
    AppButton* clearDate_ = nullptr;
    QWidget* scan_ = nullptr;
    AppDropdown<QString>* category_ = nullptr;
    AppDropdown<QString>* unit_ = nullptr;
    // Held by its base type to keep the template out of this header; refreshChips() casts it to
    // ChoiceChips<int>, so no other kind may be stored here.
    ChoiceChipsBase* chips_ = nullptr;
    QWidget* chipsHost_ = nullptr;
    QLabel* split_ = nullptr;
    QLabel* margin_ = nullptr;
    // The same widget as threshold_, kept as a plain QWidget for showing and hiding.
    QWidget* thresholdHost_ = nullptr;
};

}  // namespace products
