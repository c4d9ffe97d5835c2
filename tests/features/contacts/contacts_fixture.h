#pragma once

// A shop on the scripted service for the import page: one customer and one supplier whose numbers
// the sample contacts repeat (rows 3 and 7), and bulk paths that create what they are sent, so a
// reload brings the imported parties back.
#include "features/contacts/contact_import.h"
#include "features/contacts/party_import_page.h"
#include "support/gtest_printers.h"
#include "support/overlay_teardown.h"
#include "support/shown_window.h"
#include "support/store_fixture.h"
#include "support/toast_texts.h"
#include "ui/app_button.h"
#include "ui/fields/app_search_field.h"
#include "ui/fields/app_text_field.h"
#include "ui/interactive.h"
#include "ui/status_badge.h"
#include "ui/toast.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace state_test {

using testing_support::spinUntil;
using testing_support::toastMessages;

class ContactsShopTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        parties(PartyKind::customer)->append(obj(R"({"_id": "c1", "name": "Anil V", "phone": "+91 98123 45603"})"));
        parties(PartyKind::supplier)->append(obj(R"({"_id": "s1", "name": "Shree", "phone": "9812345607"})"));
        for (PartyKind kind : {PartyKind::customer, PartyKind::supplier}) {
            const QString path =
                kind == PartyKind::customer ? QStringLiteral("/customers") : QStringLiteral("/suppliers");
            const QString key = path.mid(1);
            serve("GET", path, [list = parties(kind), key](const FakeRequest& request) {
                return FakeResponse::ok(QJsonObject{{key, pageOf(request) == 1 ? *list : QJsonArray()}});
            });
            serve("POST", path + QStringLiteral("/bulk"),
                  [this, kind](const FakeRequest& request) { return createEverything(kind, request); });
        }
        runSync(store->refresh());
        AppToast::setLifetime(std::chrono::seconds(60));
    }

    void TearDown() override
    {
        AppToast::setLifetime(AppToast::defaultLifetime);
        StoreTest::TearDown();
    }

    std::shared_ptr<QJsonArray> parties(PartyKind kind)
    {
        return kind == PartyKind::customer ? customers_ : suppliers_;
    }

    // Creates every item, as a service with no objections would.
    FakeResponse createEverything(PartyKind kind, const FakeRequest& request)
    {
        const QJsonArray items = request.json().value("items").toArray();
        QJsonArray results;
        for (int i = 0; i < items.size(); ++i) {
            QJsonObject party = items[i].toObject();
            party.insert("_id", remoteId(++created_));
            parties(kind)->append(party);
            results.append(QJsonObject{{"index", i}, {"status", "created"}, {"_id", party.value("_id")}});
        }
        return FakeResponse::ok(QJsonObject{
            {"summary", QJsonObject{{"created", items.size()}, {"duplicate", 0}, {"invalid", 0}, {"limit", 0}}},
            {"results", results}});
    }

    // The bodies of the bulk requests to `path`, in order.
    QList<QJsonObject> bulkBodies(const QString& path) const
    {
        QList<QJsonObject> bodies;
        for (const FakeRequest& request : requestsTo(path))
            bodies.append(request.json());
        return bodies;
    }

private:
    std::shared_ptr<QJsonArray> customers_ = std::make_shared<QJsonArray>();
    std::shared_ptr<QJsonArray> suppliers_ = std::make_shared<QJsonArray>();
    int created_ = 0;
};

// The page, shown in a main window over the shop.
class ImportPageTest : public ContactsShopTest {
protected:
    void SetUp() override
    {
        ContactsShopTest::SetUp();
        window = std::make_unique<MainWindow>();
        page = new contacts::PartyImportPage(store, &window->widget);
        page->resize(1180, 900);
        page->show();
    }

    void TearDown() override
    {
        closeAllOverlays(*window);
        window.reset();
        ContactsShopTest::TearDown();
    }

    void paste(const QString& text)
    {
        page->sourceField()->setText(text);
        page->previewButton()->activate();
    }
    void chooseKind(PartyKind kind)
    {
        page->kindTabs()->segmentWidget(kind == PartyKind::customer ? 0 : 1)->activate();
    }
    void search(const QString& text)
    {
        page->searchField()->editor()->selectAll();
        QTest::keyClicks(page->searchField()->editor(), text);
    }
    // Runs the import button and waits for the import to end.
    void runImport()
    {
        ASSERT_TRUE(page->importButton()->isActionable());
        page->importButton()->activate();
        ASSERT_TRUE(spinUntil([&] { return !page->model().importing(); }));
    }

    // Each previewed row's status as the table words it, by name.
    QStringList statuses() const
    {
        QStringList out;
        for (const contacts::ImportCandidate& c : page->model().candidates())
            out.append(c.name + ": " + c.error.value_or("Ready to import"));
        return out;
    }
    // The names of the rows the table lists, in order.
    QStringList shownNames() const
    {
        QStringList out;
        for (int p : page->table()->rows())
            out.append(page->model().candidates()[p].name);
        return out;
    }
    QStringList selectedNames() const
    {
        QStringList out;
        for (int p : page->model().selectedInOrder())
            out.append(page->model().candidates()[p].name);
        return out;
    }
    QStringList badges() const
    {
        QStringList out;
        for (StatusBadge* b : {page->readyBadge(), page->duplicateBadge(), page->fixBadge()})
            if (b->isVisibleTo(page))
                out.append(b->shownText());
        return out;
    }

    std::unique_ptr<MainWindow> window;
    contacts::PartyImportPage* page = nullptr;
};

}  // namespace state_test
