/*
 * Holds the product form's state and saves it in two stages, first the product and then a waiting
 * photo, so that a retry repeats only the stage that did not succeed. The static coroutines take
 * the draft as a shared pointer, which keeps it alive across their awaits even if the form closes.
 * The version from one answer is the base of the next request, so the stages must stay in this
 * order.
 */
#include "features/products/product_draft.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "core/state_error.h"
#include "i18n/i18n.h"
#include "platform/file_picker.h"
#include "state/demo_store.h"
#include "state/json_values.h"
#include "state/product_meta.h"
#include "state/quiet_reload.h"
#include "state/record_version.h"
#include "state/resend_lookup.h"

namespace products {
namespace {

// An empty or unreadable GST rate or purchase price becomes 0, which the detail sheet shows as "No
// GST" or "Not set".
ProductExtras extrasFrom(const ProductFields& fields)
{
    ProductExtras extras;
    extras.description = fields.description.trimmed();
    extras.sku = fields.sku.trimmed();
    extras.hsn = fields.hsn.trimmed();
    extras.barcode = fields.barcode.trimmed();
    extras.batchNumber = fields.batchNumber.trimmed();
    extras.unit = fields.unit;
    extras.gst = readDecimal(fields.gst).value_or(0);
    extras.purchasePrice = readDecimal(fields.purchasePrice).value_or(0);
    extras.trackStock = fields.track;
    extras.expiryDate = fields.expiryDate;
    return extras;
}

}  // namespace

// Members are initialized in the order the class declares them, not the order written here:
// fields_ and version_ read store_ and existing_, so those must stay declared first. The store
// must not be null.
ProductDraft::ProductDraft(std::shared_ptr<DemoStore> store, ProductPtr existing)
    : store_(std::move(store)),
      existing_(std::move(existing)),
      fields_(initialFields(*store_, existing_.get())),
      version_(existing_ ? recordVersion(existing_->raw) : QString())
{}

void ProductDraft::update(const std::function<void(ProductFields&)>& change)
{
    change(fields_);
    emit changed();
}

void ProductDraft::setPhoto(std::optional<ApiUpload> photo)
{
    photo_ = std::move(photo);
    emit changed();
}

QCoro::Task<> ProductDraft::pickPhoto(std::shared_ptr<ProductDraft> draft)
{
    platform::FilePickRequest request{.extensions = {"jpg", "jpeg", "png", "webp"}};
    auto picking = platform::filePicker().pick(std::move(request));
    const QList<platform::PickedFile> files = co_await std::move(picking);
    if (files.isEmpty())
        co_return;
    // Only the first picked file counts. Exactly 5,242,880 bytes still passes; one more is
    // refused.
    if (files[0].size > kMaxPhotoBytes)
        throw StateError(trText(QStringLiteral("Choose an image smaller than 5 MB.")));
    const QByteArray bytes = files[0].readBytes();
    if (bytes.isEmpty())
        throw StateError(trText(QStringLiteral("Unable to read the file")));
    draft->setPhoto(ApiUpload{files[0].name, bytes});
}

QCoro::Task<> ProductDraft::save(std::shared_ptr<ProductDraft> draft)
{
    const std::shared_ptr<DemoStore> store = draft->store_;
    const bool adding = !draft->saved_ && !draft->existing_;
    // A product this form has already saved comes first, so a retry after a failed photo updates
    // it and does not add a second one.
    const QString id = draft->saved_ ? draft->saved_->id
        : draft->existing_           ? draft->existing_->id
                                     : QStringLiteral("p") + store->nextId();
    ProductMeta& meta = ProductMeta::instance();
    // Copied before the next line overwrites it, as the failure paths below put it back. The new
    // extras must go in before the request, because productBody() takes them from the meta.
    const ProductExtras before = meta.of(id);
    meta.save(id, extrasFrom(draft->fields_));
    auto product = std::make_shared<Product>(productFrom(draft->fields_, id));
    // Only the version: the body is the form's fields, as before.
    if (!adding && !draft->version_.isEmpty())
        product->raw = withVersion(RecordJson(), draft->version_);
    QJsonObject sent = productBody(*product, meta.body(id));
    sent.remove(QStringLiteral("updatedAt"));
    // A product this form saved whose fields did not change is not sent again: after the photo's
    // lost answer its version may be one the upload made.
    const bool unchanged = draft->saved_ && sent == draft->savedBody_;
    // A new product pressed again after a lost answer: found in the reloaded list, it is saved.
    ProductPtr found;
    try {
        if (adding) {
            auto pressing =
                resend::press(store, draft->productChange_, sent, &DemoStore::products, resend::productLike(*product));
            found = co_await std::move(pressing);
        }
        if (found) {
            product = std::make_shared<Product>(*found);
        } else if (!unchanged) {
            auto saving = store->saveProduct(product, draft->productChange_);
            co_await std::move(saving);
        }
    } catch (const RecordChanged& changed) {
        // Taking over the reported version lets the next press be made from the current record,
        // not run into the same conflict.
        if (!changed.version().isEmpty())
            draft->version_ = changed.version();
        meta.save(id, before);
        throw;
    } catch (...) {
        // Unsaved extras must not show as saved in the list or the detail.
        if (adding)
            meta.remove(id);
        else
            meta.save(id, before);
        throw;
    }
    // When nothing was sent, version_ must stay: it may be the newer one from a photo upload,
    // while saved_ still carries the older.
    if (!unchanged) {
        draft->saved_ = product;
        draft->savedBody_ = sent;
        draft->version_ = recordVersion(product->raw);
    }
    product = draft->saved_;
    if (!draft->photo_)
        co_return;
    try {
        draft->photoChange_->press(
            QJsonObject{{QStringLiteral("product"), product->id},
                        {QStringLiteral("file"), draft->photo_->fileName},
                        {QStringLiteral("bytes"), QString::number(draft->photo_->bytes.size())}});
        // Made from the version the product's save answered with: the two never conflict.
        MultipartOptions options{.tags = draft->photoChange_->send(QJsonObject(), draft->version_).tags};
        options.field = QStringLiteral("image");
        options.method = QStringLiteral("PUT");
        // Named values: g++ 12 destroys a braced temporary inside a co_await expression twice.
        QList<ApiUpload> files{*draft->photo_};
        const QString collection = QStringLiteral("/products");
        auto uploading =
            ApiClient::instance().multipart(recordPath(collection, product->id), std::move(files), std::move(options));
        auto change = awaitIntentChange(store, draft->photoChange_, std::move(uploading), collection, product->id);
        const QJsonValue answer = co_await std::move(change);
        const QString version = recordVersion(json::map(json::map(answer).value(QStringLiteral("product"))));
        if (!version.isEmpty())
            draft->version_ = version;
    } catch (const std::exception& failure) {
        throw StateError(trText(QStringLiteral("Product saved. Photo upload failed; retry to upload it. %1"))
                             .arg(failureText(failure)));
    }
    // Reached only after a successful upload. On a failure the photo stays, so the next save skips
    // the unchanged product and sends just the photo.
    draft->photo_.reset();
    try {
        auto reloading = store->refresh();
        co_await std::move(reloading);
    } catch (...) {
        // The photo is saved; a failed reload shows at the next one.
    }
    emit draft->changed();
}

}  // namespace products
