// The transaction form's model end to end against the local service: a GST entry with an
// attached bill is read back, with its figures and the stored file, after a reload.
#include "features/transactions/tx_form_controller.h"

#include "support/demo_shop_fixture.h"
#include "support/encoded_image.h"
#include "support/shown_text.h"

#include "state/demo_store.h"
#include "state/tx_meta_store.h"

#include <gtest/gtest.h>

namespace {

// The fixture opens the demo shop and supplies `store`, through which the form saves and the
// checks read.
class TxFormOnLocalService : public testing_support::DemoShopTest {};

TEST_F(TxFormOnLocalService, AGstEntryWithABillIsReadBack)
{
    ASSERT_TRUE(openDemoShop());
    PartyPtr customer;
    // The entry needs a party to belong to. Parties of other kinds are passed over, and the first
    // customer is kept because `customer` is no longer null after it.
    for (const PartyPtr& party : store->parties())
        if (party->kind == PartyKind::customer && !customer)
            customer = party;
    ASSERT_NE(customer, nullptr);

    auto model = std::make_shared<transactions::TxFormController>(store, TxCategory::gst, nullptr, customer->id);
    // The amount typed is the one before tax. At 18 percent, 1000 carries 180 of GST, so the saved
    // entry's amount is 1180 while its subtotal stays 1000.
    model->setAmountText(QStringLiteral("1000"));
    model->setGstRate(18);
    model->setGot(false);
    model->setPaymentMode(QStringLiteral("UPI"));
    model->setReferenceText(QStringLiteral("UPI-4455"));
    model->setNoteText(QStringLiteral("Road test"));
    const QByteArray png = testing_support::encodedImage(8, 8, QColor(0, 96, 128), "PNG");
    // The file is given as a name, a size and a function that yields its bytes. The function holds
    // its own copy of `png`, so the bytes can be read later, while the form is being submitted.
    model->addPickedFile({QStringLiteral("bill.png"), png.size(), [png] { return png; }});
    ASSERT_TRUE(testing_support::runSync(model->submit()))
        << testing_support::shown(model->saveError()).value_or(QString()).toStdString();
    const QString id = model->savedEntry()->id;
    ASSERT_EQ(id.size(), 24);

    // After the reload the entry is looked up by its id in the store's list, so the checks read
    // what the store holds now and not the object the form kept.
    testing_support::runSync(store->refresh());
    EntryPtr read;
    for (const EntryPtr& entry : store->entries())
        if (entry->id == id)
            read = entry;
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->amount, 1180);
    EXPECT_TRUE(read->increases) << "money given";
    const TxMeta meta = TxMetaStore::of(*store, *read);
    EXPECT_EQ(meta.category, TxCategory::gst);
    EXPECT_DOUBLE_EQ(meta.subtotal, 1000);
    EXPECT_DOUBLE_EQ(meta.gstAmount().rupees(), 180);
    EXPECT_EQ(meta.paymentMode, QStringLiteral("UPI"));
    EXPECT_EQ(meta.referenceNo, QStringLiteral("UPI-4455"));
    ASSERT_EQ(meta.attachments.size(), 1);
    EXPECT_FALSE(meta.attachments.first().isEmpty());
    EXPECT_EQ(noteOf(*read), QStringLiteral("Road test"));
}

}  // namespace
