// What the program decides about the keyboard and the plot window, from
// what it has seen, and the wait for the plot against scripted worlds:
// tested here on every platform, while the tests under Wine and on a real
// desktop check the calls themselves.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "keyboard/keyboard_policy.h"

namespace {

using namespace keyboard_policy;

TEST(KeyboardPolicy, WhenTheForegroundIsLocked)
{
    EXPECT_TRUE(console_of_its_own(1)) << "a console made for the program alone";
    for (unsigned processes : {0u, 2u, 3u})
        EXPECT_FALSE(console_of_its_own(processes)) << processes << " processes in the console";
    struct row {
        lock_state l;
        bool of_its_own, in_front, lock;
    };
    const lock_state first{}, later{true, false, false}, locked{true, true, false}, refused{true, false, true};
    const row rows[] = {
        {first, false, true, true},     // a console in use, the user in it: at once
        {first, false, false, false},   // the user elsewhere
        {later, false, true, false},    // a console in use is looked at once only
        {first, true, true, true},      // a console of its own, in front at once
        {later, true, true, true},      // ... or at a later look
        {later, true, false, false},    // not yet in front
        {locked, true, true, false},    // locked once
        {refused, true, true, false},   // refused: not asked again
        {refused, false, true, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(lock_now(r.l, r.of_its_own, r.in_front), r.lock)
            << "looked " << r.l.looked << " locked " << r.l.locked << " refused " << r.l.refused << " of its own "
            << r.of_its_own << " in front " << r.in_front;
}

TEST(KeyboardPolicy, ThePlotIsPlacedWhereItStaysInSight)
{
    // The keyboard window, and plots against it; a window's right and
    // bottom edges lie outside it.
    const rectangle keyboard{100, 100, 500, 400};
    const rectangle over_part{300, 200, 800, 700}, beside{500, 100, 900, 400}, below_it{100, 400, 500, 700},
        same_columns_apart{100, 600, 500, 900}, inside_it{150, 150, 450, 350}, same_place = keyboard,
        around_it{0, 0, 600, 500};
    struct row {
        const char* what;
        rectangle plot;
        bool plot_above;
        placement where;
    };
    const row rows[] = {
        {"over part of it: behind it", over_part, true, placement::behind},
        {"under part of it: as it is", over_part, false, placement::as_it_is},
        {"edge to edge beside it", beside, true, placement::as_it_is},
        {"edge to edge below it", below_it, true, placement::as_it_is},
        {"in the same columns, apart", same_columns_apart, true, placement::as_it_is},
        {"inside it, over it (a maximized terminal): left in sight", inside_it, true, placement::as_it_is},
        {"inside it, hidden under it: just above it", inside_it, false, placement::above},
        {"the same place, hidden: above", same_place, false, placement::above},
        {"around it, under it: in sight around it", around_it, false, placement::as_it_is},
        {"around it, over it: behind it", around_it, true, placement::behind},
    };
    for (const row& r : rows)
        EXPECT_EQ(place_plot(r.plot_above, r.plot, keyboard), r.where) << r.what;
}

TEST(KeyboardPolicy, TheTerminalIsTheNearestAncestorWithAWindow)
{
    // This program's ancestors, parent first: its shell 40, a terminal 30,
    // the shell 20 that started it, another terminal 10 (as lxterminal
    // started from an xterm's shell, which passes the xterm's WINDOWID on).
    const int ancestors[] = {40, 30, 20, 10};
    struct process_row {
        const char* what;
        std::vector<int> owners;  // of the window manager's clients
        int terminal;
    };
    const process_row processes[] = {
        {"the terminal and the one it was started from", {10, 30, 77}, 30},
        {"the nearer not listed yet (a launcher's terminal coming up)", {10, 77}, 10},
        {"only the terminal", {30}, 30},
        {"no ancestor's window", {77, 78}, 0},
        {"no windows", {}, 0},
    };
    for (const process_row& r : processes)
        EXPECT_EQ(terminal_process(ancestors, 4, r.owners.data(), static_cast<int>(r.owners.size())), r.terminal)
            << r.what;

    // With the terminal's process 30 and its windows; 10 is the other
    // terminal's, 77 another program's, 0 none known (no WINDOWID, its
    // window gone, no process named, another machine's).
    struct row {
        const char* what;
        int windowid_owner, active_owner, terminal, its_windows;
        terminal_named_by named;
    };
    const row rows[] = {
        {"WINDOWID of the terminal", 30, 30, 30, 2, terminal_named_by::windowid},
        {"WINDOWID of the terminal, another window active", 30, 77, 30, 2, terminal_named_by::windowid},
        {"an inherited WINDOWID, this terminal active", 10, 30, 30, 2, terminal_named_by::active_window},
        {"an inherited WINDOWID, the other terminal active", 10, 10, 30, 2, terminal_named_by::not_yet},
        {"an inherited WINDOWID, another program active", 10, 77, 30, 2, terminal_named_by::not_yet},
        {"... the terminal's only window", 10, 77, 30, 1, terminal_named_by::its_only_window},
        {"WINDOWID gone, this terminal active", 0, 30, 30, 1, terminal_named_by::active_window},
        {"no WINDOWID, the plot active, the terminal's only window", 0, 77, 30, 1, terminal_named_by::its_only_window},
        {"no WINDOWID, nothing active yet, two windows", 0, 0, 30, 2, terminal_named_by::not_yet},
        {"no ancestor's window yet", 10, 10, 0, 0, terminal_named_by::not_yet},
        {"nothing known", 0, 0, 0, 0, terminal_named_by::not_yet},
    };
    for (const row& r : rows)
        EXPECT_EQ(name_terminal(r.windowid_owner, r.active_owner, r.terminal, r.its_windows), r.named) << r.what;
}

TEST(KeyboardPolicy, ThePlotIsAVisibleWindowOfTheCommand)
{
    // is_plot(visible, of the command), whose process walk is asked only of
    // a visible window.
    for (bool visible : {false, true})
        for (bool of_command : {false, true}) {
            bool walked = false;
            const auto of_the_command = [&] {
                walked = true;
                return of_command;
            };
            EXPECT_EQ(is_plot(visible, of_the_command), visible && of_command) << visible << of_command;
            EXPECT_EQ(walked, visible) << "the processes walked for a hidden window, or not for a visible one";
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
// keyboard window (typed_in), 2 the plot, 3 a window elsewhere, where the user was),
// time runs in the wait's slices, and what the plot, the window manager or
// Windows, the console and the command do comes from the script.
constexpr int typed_in = 1, the_plot = 2, elsewhere = 3;
constexpr unsigned never = ~0u;

struct script {
    bool windows = false;              // Windows' answers and lock; else X's
    bool of_its_own = false;           // Windows: a console made for the program
    unsigned console_forward_at = 0;   // Windows: when its window shows and comes forward
    unsigned keyboard_known_at = 0;    // X: when the terminal's window can be told
    unsigned plot_up_at = 100;
    unsigned command_ends_at = never;  // and every process it left
    std::vector<unsigned> plot_takes_keyboard_at = {100};  // and raises itself
    bool lock_refused = false;
    bool activation_refused = false;   // at once (Windows)
    bool activation_ignored = false;   // the request has no effect (X)
    unsigned taken_back = 0;           // X: hand-backs granted and undone by the plot before the next look
    bool plot_maps_over_keyboard = true;
    rectangle keyboard_place{0, 0, 400, 300};
    rectangle plot_place{100, 100, 700, 600};  // over part of it
    bool activation_raises = false;    // the hand-back raises the keyboard window over the plot
    bool placement_ignored = false;    // the window manager leaves the order as it is (X)
    unsigned patience = 0;
    unsigned user_back_at = never;     // X: the user clicks the keyboard window
};

struct scripted_world {
    script s;
    unsigned long long now = 0;
    int foreground_window = 0;
    bool plot_above = false;
    bool locked = false;
    std::vector<unsigned long long> activations, placements, raisings, locks;
    unsigned next_takeover = 0;
    unsigned taken_back = 0;
    bool came_back = false;

    explicit scripted_world(const script& with) : s(with)
    {
        foreground_window = s.console_forward_at == 0 ? typed_in : elsewhere;
    }
    unsigned long long elapsed_ms() const { return now; }
    bool slice()
    {
        now += plot_slice_ms;
        if (now == s.plot_up_at)
            plot_above = s.plot_maps_over_keyboard;
        if (now == s.console_forward_at)
            foreground_window = typed_in;
        if (now == s.user_back_at) {
            foreground_window = typed_in;
            came_back = true;
        }
        while (next_takeover < s.plot_takes_keyboard_at.size() && s.plot_takes_keyboard_at[next_takeover] <= now) {
            if (!locked)
                foreground_window = the_plot;
            plot_above = s.plot_maps_over_keyboard;  // raised, locked or not
            ++next_takeover;
        }
        return now >= s.command_ends_at;
    }
    int keyboard() const
    {
        if (s.windows)
            return !s.of_its_own || now >= s.console_forward_at ? typed_in : 0;
        return now >= s.keyboard_known_at ? typed_in : 0;
    }
    unsigned patience_ms() const { return s.patience; }
    // On Windows the plot lives as long as its command; on X it outlives it.
    int plot() const { return now >= s.plot_up_at && (!s.windows || now < s.command_ends_at) ? the_plot : 0; }
    bool holds_keyboard(int plot_window) const { return foreground_window == plot_window; }
    bool keyboard_came_back()
    {
        const bool was = came_back && !s.windows;
        came_back = false;
        return was;
    }
    bool lies_above(int a, int b) const { return a == the_plot && b == typed_in && plot_above; }
    rectangle on_screen(int w) const { return w == typed_in ? s.keyboard_place : s.plot_place; }
    bool activate(int w)
    {
        EXPECT_EQ(w, typed_in);
        activations.push_back(now);
        if (s.activation_refused || s.activation_ignored)
            return !s.activation_refused;
        foreground_window = typed_in;
        if (s.activation_raises)
            plot_above = false;
        came_back = true;
        if (taken_back < s.taken_back) {
            foreground_window = the_plot;
            ++taken_back;
        }
        return true;
    }
    bool place_behind(int plot_window, int w)
    {
        EXPECT_EQ(plot_window, the_plot);
        EXPECT_EQ(w, typed_in);
        placements.push_back(now);
        plot_above = s.placement_ignored;
        return true;
    }
    bool place_above(int plot_window, int w)
    {
        EXPECT_EQ(plot_window, the_plot);
        EXPECT_EQ(w, typed_in);
        raisings.push_back(now);
        plot_above = !s.placement_ignored;
        return true;
    }
    bool answers_are_final() const { return s.windows; }
    bool console_of_its_own() const { return s.of_its_own; }
    bool in_front(int w) const { return foreground_window == w; }
    bool lock()
    {
        EXPECT_TRUE(s.windows) << "no lock on X";
        EXPECT_FALSE(locked) << "locked twice";
        locks.push_back(now);
        locked = !s.lock_refused;
        return locked;
    }
};

struct outcome {
    std::size_t activations, placements;
    unsigned long long ends_at;  // ms after the line
    int keyboard_with;
    unsigned long long locked_at;  // never: not locked
    std::size_t raisings = 0;      // the plot put just above the keyboard window
    std::size_t lock_asks = 0;     // not compared by expect_outcome
};

// As the command pipe runs it: a look at the console before the plotter
// starts, then the wait.
outcome run(const script& s, bool* lock_kept = nullptr)
{
    scripted_world world(s);
    lock_state lock;
    const auto look = [&] {
        if (s.windows)
            look_at_console<int>(world, lock);
    };
    look();
    wait_for_plot<int>(world, look);
    if (lock_kept != nullptr)
        *lock_kept = lock.locked;
    EXPECT_EQ(lock.locked, world.locked) << "the lock as the program holds it and as the world does";
    return {world.activations.size(), world.placements.size(), world.now, world.foreground_window,
            world.locks.empty() || !world.locked ? never : world.locks.front(), world.raisings.size(),
            world.locks.size()};
}

void expect_outcome(const char* what, const script& s, const outcome& want)
{
    SCOPED_TRACE(what);
    const outcome got = run(s);
    EXPECT_EQ(got.activations, want.activations);
    EXPECT_EQ(got.placements, want.placements);
    EXPECT_EQ(got.ends_at, want.ends_at);
    EXPECT_EQ(got.keyboard_with, want.keyboard_with);
    EXPECT_EQ(got.locked_at, want.locked_at);
    EXPECT_EQ(got.raisings, want.raisings);
}

TEST(KeyboardWait, ScriptedXWorlds)
{
    const unsigned settle = settle_ms, bound = plot_wait_bound_ms;
    script beside;
    beside.plot_place = {400, 0, 800, 300};
    script under;
    under.plot_maps_over_keyboard = false;
    script ignored;
    ignored.activation_ignored = true;
    script raised_again;  // as gnuplot raises its window again as it draws
    raised_again.plot_takes_keyboard_at = {100, 240};
    script taken_back;  // the hand-back granted, the keyboard taken again within the slice
    taken_back.taken_back = 1;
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
    expect_outcome("over the keyboard window, taking the keyboard", {}, {1, 1, 100 + settle, typed_in, never});
    expect_outcome("beside it: no placement", beside, {1, 0, 100 + settle, typed_in, never});
    expect_outcome("under it: no placement", under, {1, 0, 100 + settle, typed_in, never});
    expect_outcome("an ignored hand-back is asked again twice, 100 ms apart, then counts as refused", ignored,
                   {3, 1, 300 + settle, the_plot, never});
    expect_outcome("a second takeover is a takeover of its own", raised_again, {2, 2, 240 + settle, typed_in, never});
    expect_outcome("a takeover after a hand-back granted within the slice is a takeover of its own", taken_back,
                   {2, 1, 120 + settle, typed_in, never});
    expect_outcome("an ignored placement: asked three times", placement_ignored, {1, 3, 300 + settle, typed_in, never});
    expect_outcome("both ignored: the wait still settles", both_ignored, {3, 3, 300 + settle, the_plot, never});
    expect_outcome("a plot that takes nothing is only placed", no_focus, {0, 1, 100 + settle, typed_in, never});
    expect_outcome("a late takeover, within the patience", late_takeover, {1, 2, 700 + settle, typed_in, never});
    expect_outcome("no takeover: the patience (from the slice that first saw the plot), then settled",
                   no_takeover_patient, {0, 1, 100 - plot_slice_ms + 1000, typed_in, never});
    expect_outcome("the keyboard window told late", late_keyboard, {1, 1, 240 + settle, typed_in, never});
    expect_outcome("no plot, the command ended", no_plot_command_ends, {0, 0, 60, typed_in, never});
    expect_outcome("no plot and the command stays: the bound", no_plot_ever, {0, 0, bound, typed_in, never});
    expect_outcome("the command ends once the plot is up: the plot still settles", plot_outlives_command,
                   {1, 1, 100 + settle, typed_in, never});
    expect_outcome("a plot later than the bound", late_plot, {0, 0, bound, typed_in, never});

    script raising;  // as window managers raise the window they give the keyboard
    raising.activation_raises = true;
    script maximized = raising;  // a terminal over the whole screen: the plot inside it
    maximized.keyboard_place = {0, 0, 1280, 1024};
    script maximized_kept_under = maximized;  // the window manager does not raise the plot
    maximized_kept_under.placement_ignored = true;
    script maximized_not_raised = maximized;
    maximized_not_raised.activation_raises = false;
    script no_keyboard_window;  // no terminal named: nothing to keep, no patience
    no_keyboard_window.keyboard_known_at = never;
    no_keyboard_window.patience = 1000;
    // A hand-back ignored, refused at 600 (the plot raised again at 300 and
    // 580 keeps the wait on beyond it); the user clicks the terminal at 700;
    // the plot takes the keyboard again at 760.
    script clicked_back = ignored;
    clicked_back.plot_takes_keyboard_at = {100, 300, 580, 760};
    clicked_back.user_back_at = 700;
    expect_outcome("the hand-back raises the terminal over the plot's part: nothing to place", raising,
                   {1, 0, 100 + settle, typed_in, never});
    expect_outcome("a maximized terminal raised over the plot: the plot just above it", maximized,
                   {1, 0, 100 + settle, typed_in, never, 1});
    expect_outcome("the plot kept under it: asked three times", maximized_kept_under,
                   {1, 0, 300 + settle, typed_in, never, 3});
    expect_outcome("a maximized terminal left under the plot: the plot stays over it", maximized_not_raised,
                   {1, 0, 100 + settle, typed_in, never, 0});
    expect_outcome("no keyboard window: the plot settles at once", no_keyboard_window,
                   {0, 0, 100 - plot_slice_ms + settle, the_plot, never});
    expect_outcome("a refusal ends with the episode the user ends", clicked_back, {6, 4, 960 + settle, the_plot, never});
}

TEST(KeyboardWait, ScriptedWindowsWorlds)
{
    const unsigned settle = settle_ms, bound = plot_wait_bound_ms;
    script used;  // typed in a console in use: the plot is kept from the foreground
    used.windows = true;
    script used_elsewhere = used;  // the user in another program
    used_elsewhere.console_forward_at = never;
    script used_returns = used_elsewhere;  // ... who comes back to the console at 200 ms
    used_returns.console_forward_at = 200;
    script at_once = used;  // a console of its own, in front before the plotter starts
    at_once.of_its_own = true;
    script after_300 = at_once;  // ... after 300 ms, with the plot up before it
    after_300.console_forward_at = 300;
    script after_2s = at_once;  // a terminal that starts cold, after the plot has settled
    after_2s.console_forward_at = 2000;
    after_2s.plot_up_at = 100;
    script before_plot = at_once;  // forward after 60 ms, the plot at 400
    before_plot.console_forward_at = 60;
    before_plot.plot_up_at = 400;
    before_plot.plot_takes_keyboard_at = {400};
    script never_forward = at_once;
    never_forward.console_forward_at = never;
    script beside = used;
    beside.plot_place = {400, 0, 800, 300};
    script behind = used;
    behind.plot_maps_over_keyboard = false;
    script shown_late = used;  // hidden first, shown at 700
    shown_late.plot_up_at = 700;
    shown_late.plot_takes_keyboard_at = {700};
    script raised_after_placements = used;  // as gnuplot raises its window while it starts to draw
    raised_after_placements.plot_takes_keyboard_at = {100, 140, 180};
    script lock_refused = used;
    lock_refused.lock_refused = true;
    script both_refused = lock_refused;
    both_refused.activation_refused = true;
    script ended = used;  // pgnuplot, a stand-in, or nothing found: the command ends
    ended.plot_up_at = never;
    ended.plot_takes_keyboard_at = {};
    ended.command_ends_at = 40;
    script plot_and_end = used;  // gnuplot ends: its window has gone
    plot_and_end.command_ends_at = 200;
    expect_outcome("a console in use: locked before the plotter starts, the plot put behind it", used,
                   {0, 1, 100 + settle, typed_in, 0});
    expect_outcome("the user elsewhere: no lock; the plot's takeover handed back", used_elsewhere,
                   {1, 1, 100 + settle, typed_in, never});
    expect_outcome("a console in use is looked at once only", used_returns, {1, 1, 100 + settle, typed_in, never});
    expect_outcome("a console of its own, in front at once", at_once, {0, 1, 100 + settle, typed_in, 0});
    expect_outcome("forward after 300 ms, over a plot that took the foreground: locked then, the plot put behind",
                   after_300, {0, 1, 300 + settle, typed_in, 300});
    expect_outcome("forward after 2 s: the plot had settled with nothing to keep", after_2s,
                   {0, 0, 100 - plot_slice_ms + settle, the_plot, never});
    expect_outcome("forward before the plot: locked first", before_plot, {0, 1, 400 + settle, typed_in, 60});
    expect_outcome("never forward: nothing kept", never_forward, {0, 0, 100 - plot_slice_ms + settle, the_plot, never});
    expect_outcome("a plot beside the console stays there", beside, {0, 0, 100 - plot_slice_ms + settle, typed_in, 0});
    expect_outcome("a plot behind the console stays there", behind, {0, 0, 100 - plot_slice_ms + settle, typed_in, 0});
    expect_outcome("hidden first, shown later", shown_late, {0, 1, 700 + settle, typed_in, 0});
    expect_outcome("raised again after each placement: placed again each time", raised_after_placements,
                   {0, 3, 180 + settle, typed_in, 0});
    expect_outcome("a refused lock: the takeover handed back, once", lock_refused, {1, 1, 100 + settle, typed_in, never});
    expect_outcome("a refused hand-back is not asked again", both_refused, {1, 1, 100 + settle, the_plot, never});
    script lock_refused_twice = lock_refused;  // gnuplot takes the foreground as it shows its window and as it draws
    lock_refused_twice.plot_takes_keyboard_at = {100, 240};
    expect_outcome("a refused lock: each takeover handed back", lock_refused_twice,
                   {2, 2, 240 + settle, typed_in, never});
    script maximized = used;  // the plot inside a maximized console
    maximized.keyboard_place = {0, 0, 1280, 1024};
    expect_outcome("a maximized console: the plot left over it", maximized,
                   {0, 0, 100 - plot_slice_ms + settle, typed_in, 0});
    script maximized_raised = maximized;  // no lock: the hand-back brings the console over the plot
    maximized_raised.console_forward_at = never;
    maximized_raised.activation_raises = true;
    expect_outcome("a maximized console brought over the plot: the plot just above it", maximized_raised,
                   {1, 0, 100 + settle, typed_in, never, 1});
    expect_outcome("no plot, the command ended", ended, {0, 0, 40, typed_in, 0});
    expect_outcome("the plot gone with its command", plot_and_end, {0, 1, 200, typed_in, 0});
    expect_outcome("bound", [] {
        script s;
        s.windows = true;
        s.plot_up_at = never;
        s.plot_takes_keyboard_at = {};
        return s;
    }(), {0, 0, bound, typed_in, 0});
}

TEST(KeyboardWait, ARefusedLockIsNotKept)
{
    script s;
    s.windows = true;
    s.lock_refused = true;
    bool kept = true;
    run(s, &kept);
    EXPECT_FALSE(kept) << "a refused lock has nothing to let go at the end";
    s.of_its_own = true;  // looked at in every slice
    EXPECT_EQ(run(s).lock_asks, 1u) << "a refused lock is not asked for again";
}

// An X episode: the request asked slice by slice where ask_in would ask
// it, the state lasting throughout; the times (ms after the first slice)
// at which it was asked, and when it counted as refused.
struct x_episode_run {
    std::vector<unsigned> asked_at;
    unsigned refused_at = never;
};

x_episode_run run_ignored_episode()
{
    x_episode_run got;
    episode e{};
    for (unsigned now = 0; now < 2000 && got.refused_at == never; now += plot_slice_ms) {
        if (ask_in(e, true, false, [] { return true; }))
            got.asked_at.push_back(now);
        if (e.refused)
            got.refused_at = now;
    }
    return got;
}

TEST(KeyboardWait, TheEpisodeRule)
{
    // X: a request not taken up is asked again after reask_ms, up to
    // most_asks times, and counts as refused the settle time after the last.
    EXPECT_EQ(reask_ms, 100u);
    EXPECT_EQ(most_asks, 3u);
    const x_episode_run ignored = run_ignored_episode();
    EXPECT_EQ(ignored.asked_at, (std::vector<unsigned>{0, 100, 200}));
    EXPECT_EQ(ignored.refused_at, 200 + settle_ms);

    episode e{};
    EXPECT_TRUE(ask_now(e));
    e.asks = 1;
    EXPECT_FALSE(ask_now(e)) << "not again at once";
    e = episode_after(e, false, false);
    EXPECT_TRUE(ask_now(e)) << "the state ended: a new episode may be asked for";
    EXPECT_EQ(e.asks, 0u);
    episode refused_x{most_asks, true, 0};
    EXPECT_FALSE(ask_now(episode_after(refused_x, false, false))) << "never again once refused";

    // Windows: each request answered. One granted ends the episode; one
    // refused is never asked again.
    episode granted{1, false, 0};
    EXPECT_TRUE(ask_now(episode_after(granted, true, true))) << "a granted request, the state seen again: a new one";
    episode refused{1, true, 0};
    EXPECT_FALSE(ask_now(episode_after(refused, true, true)));
    EXPECT_FALSE(ask_now(episode_after(refused, false, true))) << "never again once refused";
}

} // namespace
