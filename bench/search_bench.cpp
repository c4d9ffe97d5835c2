// The search screen's answer of 25 hits in each of the nine groups: reading it into hits, then
// showing it (facet counts, grouped list, layout at the workspace's width, one full paint).
// Prints the median and the worst of 50 rounds in milliseconds; the screen's budget is one frame
// (16 ms) for reading and showing together.
#include "features/search/search_answer.h"
#include "features/search/search_results.h"
#include "ui/theme/app_theme.h"
#include "ui/tokens/app_fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds the made-up answer once, then puts it through the same steps each round: parsing into
// hits, handing the hits to the pane, forcing the layout and rendering into images held in memory.
// One clock is restarted between the steps, so reading, showing and painting the full list are
// timed apart. The samples gather in one list per step, and the median and worst are worked out
// only after the last round.
QJsonObject answer()
{
    const char* groups[] = {"customers", "suppliers", "transactions", "bills",   "estimates",
                            "products",  "reminders", "defaulters",   "payments"};
    QJsonObject results;
    // Runs on across the groups, so the 225 hits differ in id, name, phone and amount. The last
    // has n = 224: its id ends in e0, its phone is 9822000224 and its amount 1474.5.
    int n = 0;
    for (const char* group : groups) {
        QJsonArray hits;
        for (int i = 0; i < 25; ++i, ++n) {
            hits.append(QJsonObject{
                {"_id", QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0'))},
                {"name", QStringLiteral("Sharma Kirana Store %1").arg(n)},
                {"phone", QStringLiteral("98220%1").arg(n, 5, 10, QLatin1Char('0'))},
                {"party", QJsonObject{{"_id", "p"}, {"name", "Sharma Kirana Store"}, {"phone", "9822012345"}}},
                {"totalAmount", 1250.5 + n},
                {"status", "pending"},
            });
        }
        results.insert(QString::fromLatin1(group), hits);
    }
    return QJsonObject{{"results", results}};
}

struct Figures {
    double median = 0;
    double worst = 0;
};

// Takes its own copy to sort, leaving the caller's order alone. The list must not be empty. With
// 50 samples the median is index 25, the upper of the two middle values.
Figures figures(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loadAppFonts();
    applyAppTheme(buildAppTheme());

    const QJsonObject data = answer();
    // As in the workspace: the pane in a scroll area a screen high.
    QScrollArea screen;
    screen.setWidgetResizable(true);
    screen.resize(1300, 800);
    auto* pane = new search::ResultsPane;
    // The scroll area takes ownership of the pane and, being resizable, fits it to the viewport's
    // width.
    screen.setWidget(pane);
    screen.show();
    QImage canvas(screen.size(), QImage::Format_ARGB32_Premultiplied);
    // Both images are made outside the loop, so their allocation is not timed. Anything the list
    // draws below 16,000 pixels is clipped.
    QImage whole(1300, 16000, QImage::Format_ARGB32_Premultiplied);

    std::vector<double> reading, showing, total, everything;
    QList<search::Item> hits;
    for (int round = 0; round < 51; ++round) {
        QElapsedTimer clock;
        clock.start();
        hits = search::parseSearchAnswer(data);
        const double read = clock.nsecsElapsed() / 1e6;
        clock.restart();
        pane->present(hits, std::nullopt, round % 25, QStringLiteral("kirana"));
        // No event loop runs here, so a pending layout is done now, within the measured time.
        screen.widget()->layout()->activate();
        QPainter painter(&canvas);
        screen.render(&painter);
        painter.end();
        const double shown = clock.nsecsElapsed() / 1e6;
        clock.restart();
        QPainter all(&whole);
        pane->list()->render(&all);
        all.end();
        const double full = clock.nsecsElapsed() / 1e6;
        if (round == 0)
            continue;  // the first round warms the font and glyph caches
        reading.push_back(read);
        showing.push_back(shown);
        // Added up per round, because medians do not add up: reading 1, 2, 9 with showing 9, 2, 1
        // has medians of 2 and 2, but sums of 10, 4, 10 and so a median of 10.
        total.push_back(read + shown);
        everything.push_back(full);
    }
    const Figures read = figures(reading), shown = figures(showing), all = figures(total);
    std::printf("search answer: %lld hits in 9 groups, 50 rounds\n", static_cast<long long>(hits.size()));
    std::printf("  reading   median %6.2f ms  worst %6.2f ms\n", read.median, read.worst);
    std::printf("  showing   median %6.2f ms  worst %6.2f ms  (counts, groups, layout, painting the screen)\n",
                shown.median, shown.worst);
    std::printf("  together  median %6.2f ms  worst %6.2f ms  (budget 16 ms)\n", all.median, all.worst);
    const Figures full = figures(everything);
    std::printf("  painting all %lld rows at once (never needed on screen)  median %6.2f ms\n",
                static_cast<long long>(hits.size()), full.median);
    return 0;
}
