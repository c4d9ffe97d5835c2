// A document whose customer was deleted names the buyer it kept at its last save, on the card (the
// detail and the print preview draw it), in the list and in the share text; one saved before a
// buyer was kept reads as it always did, and a customer that still exists wins over what was kept.
#include "billing_fixture.h"

#include "features/billing/document_sending.h"
#include "features/billing/documents_model.h"
#include "features/billing/invoice_document.h"
#include "state/billing_store.h"
#include "state/records.h"

#include <QLabel>

#include <algorithm>

namespace billing_test {
namespace {

using billing::InvoiceDocument;

// The buyer kept with MN-1 and MN-2, whose customer "c9" is gone.
constexpr const char* kKept = R"({"name": "Meena Stores", "phone": "9000000009",
                                  "address": {"line1": "5 Mill Lane", "city": "Nashik"},
                                  "gstin": "27MMMMM0000M1Z5"})";

class KeptBuyer : public BillingStoreTest {
protected:
    void SetUp() override
    {
        BillingStoreTest::SetUp();
        setParties();
        const QJsonObject kept = obj(kKept);
        QJsonObject sent = document("MN-1", "sent", "c9");
        sent.insert("buyer", kept);
        QJsonObject draft = document("MN-2", "draft", "c9");
        draft.insert("buyer", kept);
        // Saved before buyers were kept.
        const QJsonObject before = document("MN-3", "sent", "c8");
        // Kept when the customer had another name and number: the customer as it is now wins.
        QJsonObject live = document("MN-4", "sent", "c2");
        live.insert("buyer", obj(R"({"name": "Ravi Old", "phone": "9000000000"})"));
        setList("/bills", QJsonArray{sent, draft, before, live});
        load();
    }

    static QJsonObject document(const char* number, const char* status, const char* customer)
    {
        QJsonObject doc = obj(R"({"billDate": "2026-03-05T10:00:00", "partyName": "",
                                  "lineItems": [{"name": "Rice", "quantity": 2, "rate": 50}], "totalAmount": 100})");
        doc.insert("_id", QString::fromLatin1(number).toLower());
        doc.insert("billNumber", QString::fromLatin1(number));
        doc.insert("status", QString::fromLatin1(status));
        doc.insert("customer", QString::fromLatin1(customer));
        return doc;
    }

    static QStringList texts(const InvoiceDocument& view)
    {
        QStringList out;
        for (const QLabel* label : view.findChildren<QLabel*>())
            out.append(label->text());
        return out;
    }
};

TEST_F(KeptBuyer, ADeletedCustomersDocumentsNameTheBuyerTheyKept)
{
    const struct {
        const char* number;
        const char* name;
        const char* phone;  // empty: no phone line
        const char* address;  // empty: no address line
        const char* gstin;  // empty: the write-in box
    } cases[] = {
        {"MN-1", "Meena Stores", "9000000009", "5 Mill Lane, Nashik", "GSTIN: 27MMMMM0000M1Z5"},
        {"MN-2", "Meena Stores", "9000000009", "5 Mill Lane, Nashik", "GSTIN: 27MMMMM0000M1Z5"},
        {"MN-3", "Customer", "", "", ""},
        {"MN-4", "Ravi", "9123400000", "", ""},
    };
    const billing::DocumentsModel listed(*store, false);
    const QList<billing::DocumentRow> rows = listed.rows({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const BillPtr bill = billWithNumber(QString::fromLatin1(c.number));
        ASSERT_NE(bill, nullptr);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(BillingStore::billPartyName(*store, *bill), name);
        EXPECT_EQ(BillingStore::billPartyPhone(*store, *bill).value_or(QString()), QString::fromLatin1(c.phone));
        EXPECT_TRUE(billing::shareTextFor(*store, *bill).startsWith(QString::fromLatin1(c.number) + " — " + name));
        EXPECT_EQ(billing::hasNoPartyName(*store, *bill), name == QLatin1String("Customer"));
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const billing::DocumentRow& r) { return r.document->id == bill->id; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->partyName, name) << "the list finds it under its buyer";

        InvoiceDocument view(store, true);
        view.setDocument(*bill);
        const auto* shownName = view.findChild<QLabel*>(QStringLiteral("documentPartyName"));
        ASSERT_NE(shownName, nullptr);
        EXPECT_EQ(shownName->text(), name);
        const QStringList shown = texts(view);
        if (*c.phone)
            EXPECT_TRUE(shown.contains(QString::fromLatin1(c.phone))) << shown.join('|').toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("9000000000"))) << "never a number kept from before";
        if (*c.address)
            EXPECT_TRUE(shown.contains(QString::fromLatin1(c.address))) << shown.join('|').toStdString();
        const auto* gstin = view.findChild<QLabel*>(QStringLiteral("documentCustomerGstin"));
        EXPECT_EQ(gstin ? gstin->text() : QString(), QString::fromLatin1(c.gstin));
    }
}

// A walk-in document is its own buyer: its typed name shows, whatever a buyer kept says.
TEST_F(KeptBuyer, AWalkInDocumentShowsItsOwnNameOverAKeptBuyer)
{
    DemoBill walkIn = *billWithNumber(QStringLiteral("MN-1"));
    walkIn.partyId.clear();
    walkIn.partyName = QStringLiteral("Counter sale");
    EXPECT_EQ(BillingStore::billPartyName(*store, walkIn), QStringLiteral("Counter sale"));
    EXPECT_FALSE(BillingStore::billPartyPhone(*store, walkIn).has_value());
    EXPECT_FALSE(BillingStore::buyerOf(*store, walkIn).has_value());
}

// What is sent is made as before: the kept buyer is the service's, never part of the body, and a
// ledger customer's document sends no name of its own.
TEST_F(KeptBuyer, TheBodySentCarriesNoBuyer)
{
    const QJsonObject body = billBody(*billWithNumber(QStringLiteral("MN-1")));
    EXPECT_FALSE(body.contains(QStringLiteral("buyer")));
    EXPECT_EQ(body.value(QStringLiteral("customer")).toString(), QStringLiteral("c9"));
    EXPECT_EQ(body.value(QStringLiteral("partyName")).toString(), QString());
}

}  // namespace
}  // namespace billing_test
