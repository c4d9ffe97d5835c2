// The insights page end to end against the local service's demo shop: the figures it shows are
// the ones the shop's own records give, and the outstanding list downloads as CSV.
#include "features/insights/insights_model.h"
#include "features/insights/insights_page.h"

#include "state/demo_store.h"
#include "support/demo_shop_window.h"
#include "support/platform_doubles.h"
#include "support/shown_window.h"
#include "ui/app_button.h"
#include "ui/chart_motion.h"
#include "ui/gauge_ring.h"
#include "ui/inline_notice.h"
#include "ui/kpi_card.h"
#include "ui/money_text.h"
#include "ui/toast.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QDir>
#include <QFile>

namespace {

using testing_support::spinUntil;

// Runs the page against the demo shop and compares it with sums taken from the store, so no figure
// is written into the test.
class InsightsOnLocalService : public testing_support::DemoShopWindowTest {
protected:
    void SetUp() override
    {
        // The doubles go in before the shop is opened, and the clock is set to the real time so
        // that the page and the service mean the same month.
        doubles = testing_support::installPlatformDoubles();
        // The service counts "this month" by its own clock.
        doubles.clock->set(QDateTime::currentDateTime());
        ASSERT_TRUE(openDemoShop());
        window = std::make_unique<MainWindow>(QSize(1300, 900));
    }

    // Money collected from customers in this calendar month, from the store's own entries.
    double collectedThisMonth() const
    {
        // Adds up entries that lower a customer's balance and fall in a half-open range: on 10
        // May, from 1 May 00:00 up to but not including 1 June 00:00. Entries whose party is not
        // found are skipped.
        const QDate today = doubles.clock->today();
        const QDateTime from(QDate(today.year(), today.month(), 1), QTime(0, 0));
        const QDateTime until = from.addMonths(1);
        double sum = 0;
        for (const EntryPtr& entry : store->entries()) {
            const PartyPtr party = store->partyFor(entry->partyId);
            if (party && party->kind == PartyKind::customer && !entry->increases && entry->date >= from &&
                entry->date < until)
                sum += entry->amount;
        }
        return sum;
    }

    testing_support::PlatformDoubles doubles;
};

TEST_F(InsightsOnLocalService, FiguresAgreeWithTheShopsRecordsAndTheOutstandingListDownloads)
{
    ASSERT_FALSE(store->parties().isEmpty());
    // A setting shared by the whole program, so it is switched back on at the end. With motion
    // off, the cards show their final values at once.
    chart::setAnimationsEnabled(false);
    auto* page = new InsightsPage(store, {}, {}, &window->widget);
    page->resize(1280, 2400);
    page->show();
    ASSERT_TRUE(spinUntil([&] { return !page->loader()->loading(); }, std::chrono::seconds(20)));
    ASSERT_FALSE(page->errorRow()->isVisible()) << page->errorNotice()->message().toStdString();

    const insights::StoreFigures figures = insights::storeFigures(*store);
    EXPECT_GT(figures.receivable, Money());
    EXPECT_EQ(page->kpi(0)->valueLabel()->text(), formatMoney(figures.receivable));
    EXPECT_EQ(page->kpi(1)->valueLabel()->text(), formatMoney(figures.payable));
    // The service's own total against the store's sum over the same records.
    EXPECT_DOUBLE_EQ(page->loader()->outstanding()->value("totalReceivable").toDouble(), store->receivable());
    const QJsonObject month = *page->loader()->profitLoss();
    EXPECT_DOUBLE_EQ(month.value("income").toDouble(), collectedThisMonth());
    // Not an equality: month to date stops at the end of today, while the month's income also
    // covers entries dated later in the month.
    EXPECT_LE(*page->loader()->monthToDateIncome(), month.value("income").toDouble());

    page->exportButton()->activate();
    ASSERT_TRUE(spinUntil([] { return !AppToast::items().isEmpty(); }, std::chrono::seconds(20)));
    // Waiting for a toast of either kind and then checking its tone makes a failed download report
    // its message instead of running into the time limit.
    ASSERT_EQ(AppToast::items().first().tone, ToastTone::success)
        << AppToast::items().first().message.shown().toStdString();
    QFile file(QDir(doubles.downloads->folder).filePath(QStringLiteral("Mintora_Outstanding.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Name,Type,Phone,Balance")));
    // One line per customer or supplier with a balance due, after taking off the heading.
    EXPECT_EQ(lines.size() - 1, figures.customersDue.size() + figures.suppliersDue.size());
    delete page;
    chart::setAnimationsEnabled(true);
}

}  // namespace
