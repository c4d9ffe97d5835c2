// A transaction's receipt against the local service program: the hub lists the demo shop's
// entries, and "Download PDF" of one saves the service's PDF of it, naming its party.
#include "features/transactions/receipt_share.h"
#include "features/transactions/transactions.h"
#include "features/transactions/transactions_hub.h"
#include "features/transactions/transactions_hub_table.h"
#include "platform/downloads_folder.h"
#include "support/demo_shop_fixture.h"
#include "support/overlay_teardown.h"
#include "support/platform_launch_doubles.h"
#include "support/shown_window.h"
#include "ui/app_button.h"

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTest>

namespace {

using namespace std::chrono_literals;
using testing_support::spinUntil;

class TransactionsOnLocalService : public testing_support::DemoShopTest {
protected:
    void SetUp() override
    {
        platform::setDownloadsFolder(downloads);
        ASSERT_TRUE(openDemoShop());
        AppToast::setLifetime(std::chrono::seconds(60));
    }

    void TearDown() override
    {
        closeAllOverlays(window);
        delete hub;
        DemoShopTest::TearDown();
    }

    std::shared_ptr<testing_support::TempDownloadsFolder> downloads =
        std::make_shared<testing_support::TempDownloadsFolder>();
    MainWindow window;
    transactions::TransactionsHub* hub = nullptr;
};

// What a PDF's pages say, without blanks (extracted text has spaces inside words).
QString pdfText(const QString& path)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return {};
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text();
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

TEST_F(TransactionsOnLocalService, DownloadsAnEntrysReceiptPdf)
{
    hub = new transactions::TransactionsHub(store, {}, {}, {}, &window.widget);
    hub->resize(1300, 800);
    hub->show();
    ASSERT_EQ(hub->table()->rows().size(), store->entries().size());
    ASSERT_FALSE(hub->table()->rows().isEmpty());

    // The newest entry of a party the shop holds.
    transactions::HubRow row;
    for (int i = 0; i < hub->table()->rows().size() && !row; ++i) {
        if (hub->table()->rowAt(i)->partyName)
            row = hub->table()->rowAt(i);
    }
    ASSERT_TRUE(row);
    const QString id = row->entry->id;
    hub->table()->pressAction(0, int(hub->table()->displayOrder().indexOf(int(hub->table()->rows().indexOf(row)))));

    transactions::ReceiptShareBody* share = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        const auto routes = window.layer->openRoutes();
        share = routes.isEmpty() ? nullptr : routes.last()->findChild<transactions::ReceiptShareBody*>();
        return share != nullptr;
    }));
    QTest::mouseClick(share->downloadButton(), Qt::LeftButton);
    const QString path = QDir(downloads->folder).filePath(QStringLiteral("Transaction_") + id + QStringLiteral(".pdf"));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(path); }, 20s)) << service.output().toStdString();

    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), "%PDF-");
    pdf.close();
    const QString name = *row->partyName;
    EXPECT_TRUE(pdfText(path).contains(QString(name).remove(QRegularExpression(QStringLiteral("\\s")))))
        << qPrintable(name);
}

}  // namespace
