/*
 * Checks that of several overlapping loads only the newest is taken in. A load gets its generation
 * from start and hands it to wins when it ends, which also counts it as finished, whether it won
 * or not.
 */
#include "core/latest_load.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Screen : QObject {
    LatestLoad loads;
};

// QPointer turns null once the screen is destroyed, so a load may outlive its screen and still
// ask.
bool wins(const QPointer<Screen>& screen, quint64 generation)
{
    return LatestLoad::wins(screen, &Screen::loads, generation);
}

}  // namespace

TEST(LatestLoad, OnlyTheLatestLoadStartedIsTakenInWhicheverEndsFirst)
{
    // Both orders are needed: an older load ending first must lose although the newer one has not
    // ended yet.
    for (const bool olderEndsFirst : {true, false}) {
        Screen screen;
        const quint64 older = screen.loads.start();
        const quint64 newer = screen.loads.start();
        EXPECT_EQ(screen.loads.latest(), newer);
        const quint64 first = olderEndsFirst ? older : newer;
        const quint64 second = olderEndsFirst ? newer : older;
        EXPECT_EQ(wins(&screen, first), first == newer);
        EXPECT_TRUE(screen.loads.running()) << "one load still runs";
        EXPECT_EQ(wins(&screen, second), second == newer);
        EXPECT_FALSE(screen.loads.running());
    }
}

TEST(LatestLoad, ALoadEndingAfterItsScreenClosedIsDropped)
{
    auto screen = std::make_unique<Screen>();
    const QPointer<Screen> guard(screen.get());
    const quint64 generation = screen->loads.start();
    screen.reset();
    EXPECT_FALSE(wins(guard, generation));
}

TEST(LatestLoad, ALoadEndingAfterItWasDroppedIsNotTakenInButANewOneIs)
{
    Screen screen;
    const quint64 dropped = screen.loads.start();
    screen.loads.drop();
    EXPECT_TRUE(screen.loads.running()) << "dropping stops no load";
    EXPECT_FALSE(wins(&screen, dropped));
    EXPECT_FALSE(screen.loads.running());
    const quint64 next = screen.loads.start();
    EXPECT_TRUE(wins(&screen, next));
}
