// What the Windows program decides about the keyboard and the plot window,
// from what it has seen: tested here on every platform, while the Windows
// tests under Wine check the calls themselves.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "keyboard_policy.h"

namespace {

using namespace keyboard_policy;

TEST(KeyboardPolicy, WaitsOnlyForAConsoleOfItsOwn)
{
    EXPECT_TRUE(wait_for_console(1)) << "a console made for the program alone";
    for (unsigned processes : {0u, 2u, 3u})
        EXPECT_FALSE(wait_for_console(processes)) << processes << " processes in the console";
    EXPECT_LE(console_wait_ms, 1000u) << "a start must not be held up for long";
    EXPECT_EQ(console_wait_ms % console_slice_ms, 0u);
}

TEST(KeyboardPolicy, TheDecisionsOnWhatWasSeen)
{
    struct row {
        bool first, second, lock, hand, behind, plot;
    };
    // lock_foreground(have window, it is in front); hand_back(plot in
    // front, refused before); put_behind(in front of console, overlapping);
    // is_plot(visible, of the command), whose process walk is asked only of
    // a visible window.
    const row rows[] = {
        {false, false, false, false, false, false},
        {false, true, false, false, false, false},
        {true, false, false, true, false, false},
        {true, true, true, false, true, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.first << " " << r.second);
        EXPECT_EQ(lock_foreground(r.first, r.second), r.lock);
        EXPECT_EQ(hand_back(r.first, r.second), r.hand);
        EXPECT_EQ(put_behind(r.first, r.second), r.behind);
        bool walked = false;
        const auto of_the_command = [&] {
            walked = true;
            return r.second;
        };
        EXPECT_EQ(is_plot(r.first, of_the_command), r.plot);
        EXPECT_EQ(walked, r.first) << "the processes walked for a hidden window, or not for a visible one";
    }
}

// A Z order, top first: 1 above 2 above 3; 0 ends it.
int below_in(const std::vector<int>& order, int w)
{
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        if (order[i] == w)
            return order[i + 1];
    return 0;
}

TEST(KeyboardPolicy, ZOrderIsReadTopDown)
{
    const std::vector<int> order = {1, 2, 3};
    const auto below = [&order](int w) { return below_in(order, w); };
    EXPECT_TRUE(lies_above(1, 3, below));
    EXPECT_TRUE(lies_above(2, 3, below));
    EXPECT_FALSE(lies_above(3, 1, below));
    EXPECT_FALSE(lies_above(2, 1, below));
    EXPECT_FALSE(lies_above(2, 2, below)) << "a window is not above itself";
    EXPECT_FALSE(lies_above(1, 9, below)) << "a window not in the order";
}

TEST(KeyboardPolicy, ThePlotIsTheCommandsOrItsDescendants)
{
    // cmd.exe 10 starts gnuplot 11, which starts 12; 20 is another's.
    const std::map<int, int> parents = {{11, 10}, {12, 11}, {10, 4}, {20, 4}, {30, 30}};
    const auto parent = [&parents](int pid) {
        const auto found = parents.find(pid);
        return found == parents.end() ? 0 : found->second;
    };
    EXPECT_TRUE(descends_from(10, 10, parent));
    EXPECT_TRUE(descends_from(12, 10, parent));
    EXPECT_FALSE(descends_from(20, 10, parent));
    EXPECT_FALSE(descends_from(4, 10, parent));
    EXPECT_FALSE(descends_from(30, 10, parent)) << "a process its own parent ends the walk";
    EXPECT_FALSE(descends_from(12, 10, parent, 2)) << "deeper than the walk goes";
}

TEST(KeyboardPolicy, ThePlotIsPutBehindAndNothingElse)
{
    // Not moved, not resized, not activated, the owner's Z order kept, and
    // no wait on the plot's thread; nor hidden, shown or kept in its place.
    EXPECT_EQ(placement_flags, 0x4213u);
}

// The wait's slices as the command pipe runs them: each slice's plot seen
// (moved or not), or the command ended. Returns the slices taken.
enum class slice { no_plot, plot_stays, plot_moved, command_ended };
unsigned slices_waited(const std::vector<slice>& script)
{
    unsigned settled = 0, taken = 0;
    bool ended = false;
    while (!plot_wait_over(ended, settled, static_cast<unsigned long long>(taken) * plot_slice_ms)) {
        const slice s = taken < script.size() ? script[taken] : script.back();
        ++taken;
        ended = s == slice::command_ended;
        if (s == slice::plot_stays || s == slice::plot_moved)
            settled = settled_after(settled, s == slice::plot_moved);
    }
    return taken;
}

TEST(KeyboardPolicy, TheWaitEndsOnceThePlotHasSettled)
{
    const unsigned settle_slices = settle_ms / plot_slice_ms;
    EXPECT_EQ(settle_ms, 300u);
    EXPECT_EQ(plot_wait_bound_ms, 5000u);
    EXPECT_EQ(slices_waited({slice::plot_stays}), settle_slices);
    EXPECT_EQ(slices_waited({slice::no_plot, slice::no_plot, slice::plot_stays}), 2 + settle_slices);
    // A hand-back or a placement starts the settling again.
    std::vector<slice> moved_late(10, slice::plot_stays);
    moved_late.push_back(slice::plot_moved);
    moved_late.push_back(slice::plot_stays);
    EXPECT_EQ(slices_waited(moved_late), 11 + settle_slices);
    EXPECT_EQ(slices_waited({slice::plot_moved}), plot_wait_bound_ms / plot_slice_ms) << "never settles";
    EXPECT_EQ(slices_waited({slice::no_plot}), plot_wait_bound_ms / plot_slice_ms) << "no plot: the bound";
    EXPECT_EQ(slices_waited({slice::no_plot, slice::command_ended}), 2u);
}

} // namespace
