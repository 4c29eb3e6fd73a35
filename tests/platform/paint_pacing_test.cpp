#include "platform/posix/paint_pacing.hpp"
#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace nelmo::platform::posix {
namespace {

using std::chrono::microseconds;
constexpr long long interval_us = 16667; // the pacing's

struct PacingCase {
    const char* what;
    const char* moments; // in order: cN a chunk received, pN a paint, N microseconds in
    long long look_us;   // when a change waits to be painted
    long long due_us;    // when it is painted
};

// Far from the clock's zero, as the monotonic clock of a running machine is.
TimePoint at(long long us) {
    return TimePoint{} + std::chrono::seconds(100) + microseconds(us);
}

PaintPacing after(const char* moments) {
    PaintPacing pacing;
    std::istringstream in(moments);
    char event = 0;
    long long us = 0;
    while (in >> event >> us) {
        if (event == 'c') pacing.chunk_received(at(us));
        if (event == 'p') pacing.painted(at(us));
    }
    return pacing;
}

class PaintDue : public ::testing::TestWithParam<PacingCase> {};

TEST_P(PaintDue, AtTheLook) {
    const auto& c = GetParam();
    EXPECT_EQ(after(c.moments).paint_due(at(c.look_us)), at(c.due_us));
}

// A paint held at one look goes when it was due then, however late the next look comes and
// whether the flow has ended meanwhile: a wait that looks again after the last chunk's
// interval and found nothing due would sleep with the change unpainted until the next event.
TEST_P(PaintDue, StaysDueWhenLookedAtLater) {
    const auto& c = GetParam();
    const PaintPacing pacing = after(c.moments);
    for (long long later = c.look_us; later <= c.due_us + 2 * interval_us; later += 1000) {
        EXPECT_EQ(pacing.paint_due(at(later)), std::max(at(later), at(c.due_us)))
            << "looked at again at " << later << " us";
    }
}

const PacingCase pacing_cases[] = {
    {"nothing received: at once",             "",                     5000,  5000              },
    {"a chunk after a quiet moment: at once", "c0 p0 c40000",         40000, 40000             },
    {"flowing, just painted: an interval",    "c0 c2000 p2000 c4000", 5000,  2000 + interval_us},
    {"the paint's interval ends first",       "c0 p1000 c2000",       3000,  1000 + interval_us},
    {"the flow ends first",                   "c0 c5000 p6000",       7000,  5000 + interval_us},
    {"the paint's interval is over",          "p0 c10000 c20000",     21000, 21000             },
    {"the last chunk's interval is over",     "c0 c5000 p5000",       30000, 30000             },
};

INSTANTIATE_TEST_SUITE_P(Flows, PaintDue, ::testing::ValuesIn(pacing_cases),
                         nelmo::testing::CaseName{});

} // namespace
} // namespace nelmo::platform::posix
