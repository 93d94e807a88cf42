// SPDX-License-Identifier: GPL-3.0-or-later
// The time manager: the budget of a move from each kind of clock, and the adaptive rules' scaling of the
// regular time by how settled the search is, inside a hard limit that never reaches the clock's reserve.
#include <gtest/gtest.h>

#include "search/search.h"
#include "search/time_manager.h"
#include "support/test_support.h"

namespace {

TEST(TimeManager, BudgetsFromEachKindOfClock) {
    Clock fixed;
    fixed.moveTime = 500;
    fixed.overhead = 20;
    EXPECT_EQ(planMove(fixed).regTime, 480);
    EXPECT_FALSE(planMove(fixed).fromClock);
    EXPECT_EQ(planMove(Clock{}).regTime, NoTimeLimit);  // no clock at all
    Clock endless;  // a move time without end keeps its end whatever the overhead
    endless.moveTime = NoTimeLimit;
    endless.overhead = 10;
    EXPECT_EQ(planMove(endless).regTime, NoTimeLimit);

    Clock period;  // 40 moves in a minute, the first of them
    period.own = 60000;
    period.movesToGo = 40;
    const TimeBudget share = planMove(period);
    EXPECT_TRUE(share.fromClock);
    EXPECT_EQ(share.regTime, 1500);
    // Regular time and overtime together stay out of the reserve, also on the period's last move.
    for (int movesToGo : {40, 2, 1}) {
        period.movesToGo = movesToGo;
        const TimeBudget b = planMove(period);
        SCOPED_TRACE(movesToGo);
        EXPECT_LE(b.regTime + b.ovrTime, 60000 - clockReserve(60000));
    }
    // The overhead comes off the clock before anything is planned.
    period.movesToGo = 40;
    period.overhead = 4000;
    EXPECT_EQ(planMove(period).regTime, 56000 / 40);
}

// Settled (the same move for many iterations, most of the nodes under it) the search ends well before its
// regular time; unsettled (the move just changed, its subtree small, the score falling) it goes on past it,
// but not beyond about twice.
TEST(TimeManager, TheAdaptiveSoftLimitFollowsHowSettledTheSearchIs) {
    TimeBudget budget;
    budget.regTime = 1000;
    budget.ovrTime = 3000;
    budget.fromClock = true;
    startClock(budget, true);
    EXPECT_TRUE(searchClock.adaptive);
    EXPECT_EQ(searchClock.ovrTime, 0);  // no overtime: the deadline is the hard limit
    EXPECT_EQ(searchClock.deadline - searchClock.start, 1000 + 3000 - 250);
    const SearchProgress settled{8, 950, 0};
    const SearchProgress unsettled{0, 150, 40};
    EXPECT_TRUE(softLimitReached(400, settled));
    EXPECT_FALSE(softLimitReached(300, settled));
    EXPECT_FALSE(softLimitReached(1500, unsettled));
    EXPECT_TRUE(softLimitReached(2300, unsettled));
    // A fixed time per move keeps the plain rules, as does a search that did not ask for the adaptive ones.
    budget.fromClock = false;
    startClock(budget, true);
    EXPECT_FALSE(searchClock.adaptive);
    budget.fromClock = true;
    startClock(budget, false);
    EXPECT_FALSE(searchClock.adaptive);
    EXPECT_EQ(searchClock.ovrTime, 3000);
    startClock({});
}

// At 40 moves in a minute the overtime alone is half the clock at a period's start: the hard limit keeps a
// single move to a few regular times. And a search that ran to its hard limit on every move, 10 ms late
// each time, still ends every move of three periods with a second on its clock.
TEST(TimeManager, TheHardLimitKeepsASecondThroughEveryPeriod) {
    Clock period;
    period.own = 60000;
    period.movesToGo = 40;
    period.overhead = 10;
    const TimeBudget first = planMove(period);
    startClock(first, true);
    EXPECT_EQ(searchClock.deadline - searchClock.start, 5 * first.regTime - 250);

    int own = 60000;
    for (int control = 0; control < 3; ++control) {
        for (int movesToGo = 40; movesToGo >= 1; --movesToGo) {
            period.own = own;
            period.movesToGo = movesToGo;
            startClock(planMove(period), true);
            const std::int64_t hard = std::max<std::int64_t>(searchClock.deadline - searchClock.start, 0);
            own -= static_cast<int>(hard) + 10;
            SCOPED_TRACE(testing::Message() << "control " << control << ", moves to go " << movesToGo);
            ASSERT_GE(own, 1000);
        }
        own += 60000;
    }
    // A clock under a second still gets a quarter of itself.
    EXPECT_EQ(clockReserve(800), 600);
    EXPECT_EQ(clockReserve(1200), 1000);
    startClock({});
}

}  // namespace
