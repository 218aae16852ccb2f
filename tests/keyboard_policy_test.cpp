// What the program decides about the keyboard and the plot window, from
// what it has seen, and the wait for the plot against scripted worlds:
// tested here on every platform, while the tests under Wine and on a real
// desktop check the calls themselves.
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
    bool ended = false, plot_up = false;
    while (!plot_wait_over(ended, plot_up, settled, static_cast<unsigned long long>(taken) * plot_slice_ms)) {
        const slice s = taken < script.size() ? script[taken] : script.back();
        ++taken;
        ended = s == slice::command_ended;
        plot_up = s == slice::plot_stays || s == slice::plot_moved;
        if (plot_up)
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

// A scripted world for the wait: the windows are numbers (0 none, 1 the
// keyboard window, 2 the plot), time runs in the wait's slices, and what
// the plot, the window manager and the command do comes from the script.
constexpr int keyboard = 1, the_plot = 2;
constexpr unsigned never = ~0u;

struct script {
    unsigned keyboard_known_at = 0;  // when the keyboard window can be told
    unsigned plot_up_at = 100;
    unsigned command_ends_at = never;  // and every process it left
    std::vector<unsigned> plot_takes_keyboard_at = {100};
    bool activation_refused = false;  // at once (Windows)
    bool activation_ignored = false;  // the request has no effect (X)
    bool plot_maps_over_keyboard = true;
    bool overlapping = true;
    bool placement_ignored = false;  // the window manager leaves the order as it is (X)
    unsigned patience = 0;
};

struct scripted_world {
    script s;
    unsigned long long now = 0;
    int foreground_window = keyboard;
    bool plot_above = false;
    std::vector<unsigned long long> activations, placements;
    unsigned next_takeover = 0;

    unsigned long long elapsed_ms() const { return now; }
    bool slice()
    {
        now += plot_slice_ms;
        if (now == s.plot_up_at)
            plot_above = s.plot_maps_over_keyboard;
        while (next_takeover < s.plot_takes_keyboard_at.size() && s.plot_takes_keyboard_at[next_takeover] <= now) {
            foreground_window = the_plot;
            plot_above = s.plot_maps_over_keyboard;  // raised as it takes the keyboard
            ++next_takeover;
        }
        return now >= s.command_ends_at;
    }
    int keyboard_window() const { return now >= s.keyboard_known_at ? keyboard : 0; }
    unsigned patience_ms() const { return s.patience; }
    int plot() const { return now >= s.plot_up_at ? the_plot : 0; }
    bool holds_keyboard(int plot_window) const { return foreground_window == plot_window; }
    bool lies_above(int a, int b) const { return a == the_plot && b == keyboard && plot_above; }
    bool overlapping(int, int) const { return s.overlapping; }
    bool activate(int w)
    {
        EXPECT_EQ(w, keyboard);
        activations.push_back(now);
        if (s.activation_refused || s.activation_ignored)
            return !s.activation_refused;
        foreground_window = keyboard;
        return true;
    }
    void place_behind(int plot_window, int w)
    {
        EXPECT_EQ(plot_window, the_plot);
        EXPECT_EQ(w, keyboard);
        placements.push_back(now);
        plot_above = s.placement_ignored;
    }
};

// The loop asks keyboard(); the scripted world calls it keyboard_window()
// to keep apart the window and the constant.
struct world_under_test : scripted_world {
    int keyboard() const { return keyboard_window(); }
};

TEST(KeyboardWait, ScriptedWorlds)
{
    struct row {
        const char* what;
        script s;
        std::size_t activations, placements;
        unsigned long long ends_at;  // ms after the line
        int keyboard_with;
    };
    const unsigned settle = settle_ms, bound = plot_wait_bound_ms;
    script beside;
    beside.overlapping = false;
    script under;
    under.plot_maps_over_keyboard = false;
    script refused;
    refused.activation_refused = true;
    script ignored;
    ignored.activation_ignored = true;
    script raised_again;  // as gnuplot raises its window again as it draws
    raised_again.plot_takes_keyboard_at = {100, 240};
    script no_focus;  // a window manager that leaves the keyboard where it is
    no_focus.plot_takes_keyboard_at = {};
    script late_keyboard;  // the terminal's window is managed only later
    late_keyboard.keyboard_known_at = 240;
    script no_plot_command_ends;
    no_plot_command_ends.plot_up_at = never;
    no_plot_command_ends.plot_takes_keyboard_at = {};
    no_plot_command_ends.command_ends_at = 60;
    script no_plot_ever = no_plot_command_ends;
    no_plot_ever.command_ends_at = never;
    script plot_outlives_command;  // the command's processes end once the plot is up
    plot_outlives_command.command_ends_at = 200;
    script placement_ignored;
    placement_ignored.placement_ignored = true;
    script both_ignored = placement_ignored;
    both_ignored.activation_ignored = true;
    script late_takeover;  // the keyboard taken after the settle time, within the patience
    late_takeover.patience = 1000;
    late_takeover.plot_takes_keyboard_at = {700};
    script no_takeover_patient = no_focus;
    no_takeover_patient.patience = 1000;
    script late_plot;  // comes up after the bound: left alone
    late_plot.plot_up_at = 6000;
    late_plot.plot_takes_keyboard_at = {6000};
    const row rows[] = {
        {"over the keyboard window, taking the keyboard", {}, 1, 1, 100 + settle, keyboard},
        {"beside it: no placement", beside, 1, 0, 100 + settle, keyboard},
        {"under it: no placement", under, 1, 0, 100 + settle, keyboard},
        {"a refused hand-back is not asked again", refused, 1, 1, 100 + settle, the_plot},
        {"an ignored request counts as refused once the plot has held the keyboard for the settle time", ignored,
         1, 1, 100 + settle, the_plot},
        {"a second takeover is a takeover of its own", raised_again, 2, 2, 240 + settle, keyboard},
        {"an ignored placement is not asked again", placement_ignored, 1, 1, 100 + settle, keyboard},
        {"both ignored: the wait still settles", both_ignored, 1, 1, 100 + settle, the_plot},
        {"a plot that takes nothing is only placed", no_focus, 0, 1, 100 + settle, keyboard},
        {"a late takeover, within the patience", late_takeover, 1, 2, 700 + settle, keyboard},
        {"no takeover: the patience (from the slice that first saw the plot), then settled", no_takeover_patient, 0, 1,
         100 - plot_slice_ms + 1000, keyboard},
        {"the keyboard window told late", late_keyboard, 1, 1, 240 + settle, keyboard},
        {"no plot, the command ended", no_plot_command_ends, 0, 0, 60, keyboard},
        {"no plot and the command stays: the bound", no_plot_ever, 0, 0, bound, keyboard},
        {"the command ends once the plot is up: the plot still settles", plot_outlives_command, 1, 1, 100 + settle, keyboard},
        {"a plot later than the bound", late_plot, 0, 0, bound, keyboard},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        world_under_test world;
        world.s = r.s;
        wait_for_plot<int>(world);
        EXPECT_EQ(world.activations.size(), r.activations);
        EXPECT_EQ(world.placements.size(), r.placements);
        EXPECT_EQ(world.now, r.ends_at);
        EXPECT_EQ(world.foreground_window, r.keyboard_with);
    }
}

TEST(KeyboardWait, TheEpisodeRule)
{
    episode e{};
    EXPECT_TRUE(ask_once(e));
    e.asked = true;
    EXPECT_FALSE(ask_once(e)) << "asked once an episode";
    e = episode_after(e, false);
    EXPECT_TRUE(ask_once(e)) << "the state ended: a new episode may be asked for";
    e.asked = true;
    for (unsigned lasted = 0; lasted + plot_slice_ms < settle_ms; lasted += plot_slice_ms) {
        e = episode_after(e, true);
        EXPECT_FALSE(e.refused) << "lasted " << lasted + plot_slice_ms << " ms";
    }
    e = episode_after(e, true);
    EXPECT_TRUE(e.refused) << "ignored for the settle time";
    EXPECT_FALSE(ask_once(episode_after(e, false))) << "never again once refused";
}

} // namespace
