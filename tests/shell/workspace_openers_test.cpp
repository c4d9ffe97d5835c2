/*
 * Opens records, sections and sheets through the workspace and through the functions of its
 * context, and checks where each call leads. A call switches the section and sets the selection at
 * once, while the sheet of a search result is posted and opens only when events are processed. The
 * tests therefore look at the state first, run processEvents, and then read sheets.calls, which
 * records the sheets opened; reported records the section switches. The store's lists are filled
 * in SetUp, before a test opens its workspace, so that ids can be found in them.
 */
#include "workspace_fixture.h"

#include "features/account/legal_documents.h"
#include "features/parties/parties.h"
#include "features/parties/party_list_view.h"
#include "ui/page_header.h"
#include "ui/tr.h"

using namespace workspace_test;

namespace {

class WorkspaceOpeners : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        lists["/customers"] = QJsonArray{QJsonObject{{"_id", remoteId(1)}, {"name", "Ravi"}}};
        lists["/bills"] = QJsonArray{QJsonObject{{"_id", remoteId(2)}, {"billNumber", "INV-1"}}};
        lists["/payments"] = QJsonArray{QJsonObject{{"_id", remoteId(3)}, {"amount", 50}}};
        // The two entries differ in what opens for them: the one with line items gets the
        // transaction detail, the one with only a total goes straight to the edit sheet.
        lists["/transactions"] = QJsonArray{
            QJsonObject{{"_id", remoteId(4)},
                        {"remark", "Rice"},
                        {"lineItems", QJsonArray{QJsonObject{{"name", "Rice"}, {"quantity", 2}, {"rate", 40}}}}},
            QJsonObject{{"_id", remoteId(5)}, {"remark", "Tea"}, {"totalAmount", 20}},
        };
    }
};

}  // namespace

TEST_F(WorkspaceOpeners, SearchResultsOpenTheirSectionThenTheRecord)
{
    Workspace& ws = open(Section::dashboard);
    // The cases with known ids rely on the store having loaded, so a failed load stops the test
    // here.
    ASSERT_EQ(ws.store()->parties().size(), 1);

    struct Case {
        const char* kind;
        QString id;
        Section section;
        // An empty optional means that nothing may be selected; it is compared like any other
        // value.
        std::optional<QString> party;
        std::optional<QString> product;
        QStringList sheets;  // opened after the frame
    };
    const QString unknown = remoteId(99);
    // An unknown id still opens its section. For ledger it selects nothing, and for bills,
    // payments and transactions it opens no sheet, but products keeps the id as its selection.
    // Reminders and defaulters pass the id on to their details sheet although no list here holds
    // it. Customers opens the section alone, even for a known party.
    const Case cases[] = {
        {"ledger", remoteId(1), Section::ledger, remoteId(1), {}, {}},
        {"ledger", unknown, Section::ledger, {}, {}, {}},
        {"products", unknown, Section::products, {}, unknown, {}},
        {"bills", remoteId(2), Section::bills, {}, {}, {"bill " + remoteId(2)}},
        {"bills", unknown, Section::bills, {}, {}, {}},
        {"payments", remoteId(3), Section::payments, {}, {}, {"payment " + remoteId(3)}},
        {"payments", unknown, Section::payments, {}, {}, {}},
        {"transactions", remoteId(4), Section::transactions, {}, {}, {"transaction detail " + remoteId(4)}},
        {"transactions", remoteId(5), Section::transactions, {}, {}, {"edit entry " + remoteId(5)}},
        {"transactions", unknown, Section::transactions, {}, {}, {}},
        {"reminders", "r1", Section::reminders, {}, {}, {"details reminders r1"}},
        {"defaulters", "d1", Section::defaulters, {}, {}, {"details defaulters d1"}},
        {"notifications", remoteId(1), Section::notifications, {}, {}, {}},
        {"search", remoteId(1), Section::search, {}, {}, {}},
        {"customers", remoteId(1), Section::customers, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.id.toStdString());
        // Starting each case from the dashboard drops the selection of the case before and makes
        // the call a real switch, so the last reported section can only come from
        // openSearchResult.
        ws.go(Section::dashboard);
        sheets.calls.clear();
        ws.openSearchResult(QString::fromLatin1(c.kind), c.id);
        EXPECT_EQ(ws.state().section(), c.section);
        EXPECT_EQ(ws.state().selectedPartyId(), c.party);
        EXPECT_EQ(ws.state().selectedProductId(), c.product);
        EXPECT_TRUE(sheets.calls.isEmpty()) << "a sheet opens only after the frame";
        QCoreApplication::processEvents();  // the frame's posted work
        EXPECT_EQ(sheets.calls, c.sheets);
        EXPECT_EQ(reported.last(), c.section) << "the router hears of the switch";
    }
}

TEST_F(WorkspaceOpeners, UnknownKindsChangeNothing)
{
    // The start is on bills, with the id of a loaded bill: if an unknown kind fell back to bills,
    // the section would look unchanged and only a recorded sheet would show it.
    Workspace& ws = open(Section::bills);
    // Kinds are matched with their case, so "Ledger" is not "ledger", and a section slug such as
    // "import-contacts" is not a kind.
    for (const char* kind : {"invoices", "Ledger", "import-contacts", ""}) {
        ws.openSearchResult(QString::fromLatin1(kind), remoteId(2));
        EXPECT_EQ(ws.state().section(), Section::bills) << kind;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheets.calls.isEmpty());
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(WorkspaceOpeners, AResultOpenedInTheSameSectionKeepsOrReplacesTheSelection)
{
    Workspace& ws = open(Section::ledger);
    ws.openSearchResult("ledger", remoteId(1));
    EXPECT_EQ(ws.state().selectedPartyId(), remoteId(1));
    ws.go(Section::ledger);
    EXPECT_EQ(ws.state().selectedPartyId(), remoteId(1)) << "going to the section shown keeps the selection";
    EXPECT_EQ(ws.context().selectedPartyId, remoteId(1));
    // Leaving the section clears the selection, and the context, which mirrors the state, loses it
    // as well.
    ws.go(Section::customers);
    EXPECT_EQ(ws.context().selectedPartyId, std::nullopt);
}

TEST_F(WorkspaceOpeners, ADeferredOpenIsSkippedOnceTheWorkspaceIsGone)
{
    Workspace& ws = open();
    ws.openSearchResult("bills", remoteId(2));
    ws.openSearchResult("transactions", remoteId(4));
    // The context is copied while the workspace lives; after the reset below, ws refers to a
    // destroyed object and must not be used.
    const WorkspaceContext context = ws.context();
    // Two sheets are still posted at this point. Their work must not run on the destroyed
    // workspace when the events are processed.
    workspace.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheets.calls.isEmpty());

    // The context's openers outlive the workspace harmlessly.
    context.go(Section::bills);
    context.openSearchResult("bills", remoteId(2));
    context.openParty(remoteId(1));
    context.setCompactWorkspace(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheets.calls.isEmpty());
}

TEST_F(WorkspaceOpeners, TheContextsOpenersReachTheWorkspace)
{
    Workspace& ws = open(Section::transactions);
    WorkspaceContext context = ws.context();
    EXPECT_EQ(context.store, ws.store());

    context.openParty(remoteId(1));
    EXPECT_EQ(ws.state().section(), Section::ledger);
    EXPECT_EQ(ws.state().selectedPartyId(), remoteId(1));

    ws.context().openSectionSlug("importContacts");
    EXPECT_EQ(ws.state().section(), Section::importContacts);
    ws.context().openSectionSlug("import-contacts");
    EXPECT_EQ(ws.state().section(), Section::importContacts);

    ws.context().showBill(ws.store()->bills().first());
    // Unlike the sheet of a search result, this one opens within the call, so no events are
    // processed before the check.
    EXPECT_EQ(sheets.calls, QStringList{"bill " + remoteId(2)});

    ws.context().setCompactWorkspace(true);
    // The flag is read from a fresh ws.context(), since the local copy was taken before the
    // change.
    EXPECT_TRUE(ws.context().compactWorkspace);
}

TEST_F(WorkspaceOpeners, SectionViewsAreBuiltOncePerSectionAndFollowTheLanguage)
{
    Workspace& ws = open(Section::customers);
    // A QPointer turns null when its widget is destroyed, which lets the test tell a kept view
    // from a rebuilt one.
    QPointer<QWidget> customers = ws.sectionView();
    auto* screen = qobject_cast<PartyWorkspace*>(customers.data());
    ASSERT_NE(screen, nullptr);
    Tr* title = screen->listView()->header()->titleLabel();
    EXPECT_EQ(title->text(), "Customers");
    I18n::instance().setCode("hi");
    // The same label is read again: a new language changes the text in place and does not rebuild
    // the view.
    EXPECT_EQ(title->text(), QStringLiteral("ग्राहक"));
    // The language is shared by the whole process, and the English titles checked further down
    // need it set back.
    I18n::instance().setCode("en");

    // Store notifications, selections and the compact flag lay the workspace out again, but
    // keep the view (and whatever the user typed into it).
    ws.store()->notifyListeners();
    ws.state().selectParty(remoteId(1));
    ws.context().setCompactWorkspace(true);
    EXPECT_EQ(ws.sectionView(), customers.data());

    ws.go(Section::suppliers);
    // The old view is deleted later, not within go(), so its pointer is null only after the
    // pending deletes have run.
    flushDeletes();
    EXPECT_TRUE(customers.isNull()) << "suppliers get their own view";
    ASSERT_NE(ws.sectionView(), nullptr);
    auto* suppliers = qobject_cast<PartyWorkspace*>(ws.sectionView());
    ASSERT_NE(suppliers, nullptr);
    EXPECT_EQ(suppliers->listView()->header()->titleLabel()->text(), "Suppliers");

    ws.go(Section::legal);
    auto* legal = qobject_cast<LegalDocumentsView*>(ws.sectionView());
    ASSERT_NE(legal, nullptr);
    EXPECT_TRUE(legal->showsPrivacyPolicy());
}
