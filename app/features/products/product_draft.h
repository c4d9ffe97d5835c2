#pragma once

#include "api/api_upload.h"
#include "features/products/product_form_rules.h"
#include "state/change_intent.h"
#include "state/records.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class DemoStore;

namespace products {

// The largest photo the form takes: the platform's image loader shows nothing bigger.
inline constexpr qint64 kMaxPhotoBytes = 5'242'880;

// The product form's state: the fields, the photo waiting for upload and the product as the first
// successful save left it (a retry after a failed photo upload updates that same product).
// Notifies after every change. Shared by the form and a running save.
class ProductDraft : public QObject {
    Q_OBJECT
public:
    ProductDraft(std::shared_ptr<DemoStore> store, ProductPtr existing);

    const std::shared_ptr<DemoStore>& store() const { return store_; }
    const ProductPtr& existing() const { return existing_; }
    const ProductPtr& saved() const { return saved_; }
    const std::optional<ApiUpload>& photo() const { return photo_; }
    const ProductFields& fields() const { return fields_; }

    // One change of the fields, then a notification.
    void update(const std::function<void(ProductFields&)>& change);
    // Changes a field the user is typing in without a notification (the form is not rebuilt).
    ProductFields& typing() { return fields_; }

    // Asks the file picker for one photo. Fails with "Choose an image smaller than 5 MB." for a
    // larger file, before reading it.
    static QCoro::Task<> pickPhoto(std::shared_ptr<ProductDraft> draft);
    void setPhoto(std::optional<ApiUpload> photo);

    // Saves the product (the form is valid) and then uploads a waiting photo. The product's
    // extras go into the product meta first; a failed product save puts back what was there.
    static QCoro::Task<> save(std::shared_ptr<ProductDraft> draft);

signals:
    void changed();

private:
    std::shared_ptr<DemoStore> store_;
    ProductPtr existing_;
    ProductPtr saved_;
    std::optional<ApiUpload> photo_;
    ProductFields fields_;
    // The version the next update is made from: the opened product's, then each answer's.
    QString version_;
    // The body of the last successful save.
    QJsonObject savedBody_;
    // One change for the product and one for its photo: a press after a lost answer sends the
    // same one again.
    std::shared_ptr<ChangeIntent> productChange_ = std::make_shared<ChangeIntent>();
    std::shared_ptr<ChangeIntent> photoChange_ = std::make_shared<ChangeIntent>();
};

}  // namespace products
