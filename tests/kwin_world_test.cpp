// The KWin world's decisions, and the wait for the plot over it, against
// scripted KWin sessions: what KWin's script tells slice by slice, and how
// KWin answers an activation; the session test (kwin_session_test.sh)
// checks the calls themselves in a real KWin.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/kwin_world.h"

namespace {

using kwin_world::told;

const char* const terminal_id = "{11111111-0000-0000-0000-000000000001}";
const char* const plot_id = "{22222222-0000-0000-0000-000000000002}";
const char* const other_id = "{33333333-0000-0000-0000-000000000003}";
const char* const second_plot_id = "{44444444-0000-0000-0000-000000000004}";
constexpr long terminal_pid = 100, shell_pid = 101, command_pid = 200, plotter_pid = 201, other_pid = 300;
const long ancestors[] = {shell_pid, terminal_pid, 1};

struct news {
    told what;
    long pid;
    const char* id;
};

kwin_world::view seen_after(const std::vector<news>& before, const std::vector<news>& during)
{
    kwin_world::view v;
    for (const news& n : before)
        kwin_world::apply(v, n.what, n.pid, n.id);
    v.waiting = true;
    for (const news& n : during)
        kwin_world::apply(v, n.what, n.pid, n.id);
    return v;
}

std::string id_of(const kwin_world::view& v, int w)
{
    return w == 0 ? "none" : v.windows[w - 1].id;
}

TEST(KwinWorld, WhatTheScriptTellsIsKept)
{
    // gnuplot-qt's Wayland window is activated a moment before KWin tells
    // of its addition: it is listed at the first.
    kwin_world::view v = seen_after({{told::there, terminal_pid, terminal_id}, {told::activated, terminal_pid, terminal_id}},
                                    {{told::activated, 0, ""}, {told::activated, plotter_pid, plot_id},
                                     {told::added, plotter_pid, plot_id}});
    ASSERT_EQ(v.count, 2);
    EXPECT_EQ(id_of(v, v.active), plot_id);
    EXPECT_TRUE(v.windows[0].there_at_start);
    EXPECT_FALSE(v.windows[1].there_at_start);
    EXPECT_EQ(v.windows[1].activations, 1u);
    kwin_world::apply(v, told::removed, plotter_pid, plot_id);
    EXPECT_EQ(v.active, 0) << "a removed window has no keyboard";
    EXPECT_TRUE(v.windows[1].gone);
    kwin_world::apply(v, told::activated, 0, "");
    EXPECT_EQ(v.active, 0) << "a moment of no active window";
}

TEST(KwinWorld, TheTerminalIsNamedAsOnX)
{
    struct row {
        const char* what;
        std::vector<news> told_before;
        const char* terminal;
    };
    const char* const second_window = "{55555555-0000-0000-0000-000000000005}";
    const row rows[] = {
        {"konsole active", {{told::there, terminal_pid, terminal_id}, {told::activated, terminal_pid, terminal_id}},
         terminal_id},
        {"one konsole process, two windows: the active one",
         {{told::there, terminal_pid, second_window}, {told::there, terminal_pid, terminal_id},
          {told::activated, terminal_pid, terminal_id}},
         terminal_id},
        {"the user elsewhere: the terminal's only window",
         {{told::there, terminal_pid, terminal_id}, {told::there, other_pid, other_id},
          {told::activated, other_pid, other_id}},
         terminal_id},
        {"the user elsewhere, the terminal's process with two windows: not yet",
         {{told::there, terminal_pid, terminal_id}, {told::there, terminal_pid, second_window},
          {told::there, other_pid, other_id}, {told::activated, other_pid, other_id}},
         "none"},
        {"no active window: the terminal's only window",
         {{told::there, terminal_pid, terminal_id}, {told::activated, 0, ""}}, terminal_id},
        {"no window of an ancestor's: not yet",
         {{told::there, other_pid, other_id}, {told::activated, other_pid, other_id}}, "none"},
        {"a window of KWin's whose process cannot be told: none",
         {{told::there, 0, other_id}, {told::activated, 0, other_id}},
         "none"},
    };
    for (const row& r : rows) {
        const kwin_world::view v = seen_after(r.told_before, {});
        EXPECT_EQ(id_of(v, kwin_world::terminal_of(v, ancestors, 3)), r.terminal) << r.what;
    }
}

TEST(KwinWorld, ThePlotIsAWindowOfTheCommandsAddedSinceItStarted)
{
    const std::set<long> command{command_pid, plotter_pid};
    const auto of_the_command = [&](long pid) { return command.count(pid) > 0; };
    const std::vector<news> before{{told::there, terminal_pid, terminal_id}, {told::activated, terminal_pid, terminal_id}};
    struct row {
        const char* what;
        std::vector<news> during;
        bool group_alive;
        const char* plot;
    };
    const row rows[] = {
        {"gnuplot-qt's window, of a process of the command's", {{told::added, plotter_pid, plot_id}}, true, plot_id},
        {"... whose group has gone (gnuplot_qt leaves it)", {{told::added, plotter_pid, plot_id}}, false, plot_id},
        {"another program's window first: never the plot",
         {{told::added, other_pid, other_id}, {told::added, plotter_pid, plot_id}}, true, plot_id},
        {"another program's window alone", {{told::added, other_pid, other_id}}, true, "none"},
        {"another program's window, activated", {{told::activated, other_pid, other_id}}, true, "none"},
        {"gnuplot_x11's window, whose process KWin cannot tell", {{told::added, 0, plot_id}}, true, plot_id},
        {"... after another program's window", {{told::added, other_pid, other_id}, {told::added, 0, plot_id}}, true,
         plot_id},
        {"... with none of the command's group left: another program's", {{told::added, 0, plot_id}}, false, "none"},
        {"only the first window without a process",
         {{told::added, 0, plot_id}, {told::added, 0, second_plot_id}}, true, plot_id},
        {"the first without a process gone: not the second",
         {{told::added, 0, plot_id}, {told::removed, 0, plot_id}, {told::added, 0, second_plot_id}}, true, "none"},
        {"the plot closed", {{told::added, plotter_pid, plot_id}, {told::removed, plotter_pid, plot_id}}, true,
         "none"},
        {"nothing yet", {}, true, "none"},
    };
    for (const row& r : rows) {
        const kwin_world::view v = seen_after(before, r.during);
        EXPECT_EQ(id_of(v, kwin_world::plot_of(v, of_the_command, r.group_alive)), r.plot) << r.what;
    }
    // A window there before the command started is none of its.
    const kwin_world::view v = seen_after({{told::there, 0, other_id}, {told::there, plotter_pid, plot_id}}, {});
    EXPECT_EQ(kwin_world::plot_of(v, of_the_command, true), 0);
}

// A scripted KWin session: what its script tells in each slice of the
// wait, and KWin's answer to an activation, told in the next slice.
struct session {
    std::map<int, std::vector<news>> told_in_slice;
    // KWin grants an activation (it does, to a script), or not.
    bool grants = true;
    // The plot takes the keyboard back this many slices after each
    // hand-back, this many times (gnuplot activates its window again as
    // it starts to draw).
    int retakes = 0;
    int retake_after = 2;
    int command_ends_at = 1000000;
    bool group_alive = true;
};

struct scripted_link {
    const session& s;
    int slice = 0;
    bool loaded = true;
    int unloads = 0;
    std::vector<std::string> activated;
    std::map<int, std::vector<news>> later;
    int retakes_left;
    std::string plot_window;

    void pump(unsigned, kwin_world::view& v)
    {
        ++slice;
        for (const auto* list : {&s.told_in_slice, static_cast<const std::map<int, std::vector<news>>*>(&later)}) {
            const auto at = list->find(slice);
            if (at == list->end())
                continue;
            for (const news& n : at->second) {
                kwin_world::apply(v, n.what, n.pid, n.id);
                if (n.what == told::added && n.pid != other_pid)
                    plot_window = n.id;
            }
        }
    }
    bool activate(const char* id)
    {
        activated.push_back(id);
        if (!s.grants)
            return true;
        // KWin tells a moment of none, then the window activated; which
        // window that is depends on the id the program sent.
        later[slice + 1].push_back({told::activated, 0, ""});
        later[slice + 1].push_back({told::activated, 0, id});
        if (retakes_left > 0 && !plot_window.empty()) {
            --retakes_left;
            later[slice + 1 + s.retake_after].push_back({told::activated, 0, plot_window.c_str()});
        }
        return true;
    }
    void unload()
    {
        loaded = false;
        ++unloads;
    }
};

struct scripted_command {
    const session& s;
    const scripted_link& link;
    bool ended(unsigned) const { return link.slice >= s.command_ends_at; }
    void note_children() {}
    bool of_the_command(long pid) const { return pid == command_pid || pid == plotter_pid; }
    bool group_alive() const { return s.group_alive; }
};

struct outcome {
    std::vector<std::string> activated;
    std::string active_after;
    int unloads;
    bool loaded;
    unsigned long long waited_ms;
};

outcome run(const session& s, const std::vector<news>& before)
{
    kwin_world::view v;
    for (const news& n : before)
        kwin_world::apply(v, n.what, n.pid, n.id);
    scripted_link link{s, 0, true, 0, {}, {}, s.retakes, {}};
    scripted_command command{s, link};
    kwin_world::wait_with_script(link, command, ancestors, 3, v);
    // What KWin was still to tell after the wait.
    for (int slice = link.slice + 1; slice <= link.slice + 20; ++slice)
        if (const auto at = link.later.find(slice); at != link.later.end())
            for (const news& n : at->second)
                kwin_world::apply(v, n.what, n.pid, n.id);
    return {link.activated, id_of(v, v.active), link.unloads, link.loaded, 0};
}

TEST(KwinWait, ScriptedKwinSessions)
{
    const std::vector<news> at_konsole{{told::there, terminal_pid, terminal_id},
                                       {told::activated, terminal_pid, terminal_id}};
    // The user in another window, the terminal's process showing two (as
    // one konsole process may): which is the terminal cannot be told.
    const std::vector<news> user_elsewhere{{told::there, terminal_pid, terminal_id},
                                           {told::there, terminal_pid, "{55555555-0000-0000-0000-000000000005}"},
                                           {told::there, other_pid, other_id},
                                           {told::activated, other_pid, other_id}};
    const std::vector<news> wayland_plot{{told::activated, 0, ""}, {told::activated, plotter_pid, plot_id},
                                         {told::added, plotter_pid, plot_id}};
    const std::vector<news> xwayland_plot{{told::added, 0, plot_id}, {told::activated, 0, ""},
                                          {told::activated, 0, plot_id}};
    const std::vector<std::string> once{terminal_id}, twice{terminal_id, terminal_id}, none{};
    struct row {
        const char* what;
        std::vector<news> before;
        session s;
        std::vector<std::string> activated;
        const char* active_after;
    };
    session plain_qt;
    plain_qt.told_in_slice = {{15, wayland_plot}};
    session plain_x11;
    plain_x11.told_in_slice = {{3, xwayland_plot}};
    session redrawn = plain_qt;
    redrawn.retakes = 1;
    session level4;  // strictest prevention: the XWayland plot never takes it
    level4.told_in_slice = {{3, {{told::added, 0, plot_id}}}};
    session others_window;  // another program's window takes the keyboard
    others_window.told_in_slice = {{3, {{told::added, other_pid, other_id}, {told::activated, other_pid, other_id}}},
                                   {15, {{told::added, plotter_pid, plot_id}}}};
    session windowless;  // the plot up, then a moment with no active window
    windowless.told_in_slice = {{15, {{told::added, plotter_pid, plot_id}}}, {17, {{told::activated, 0, ""}}}};
    session no_plot;
    no_plot.command_ends_at = 2;
    no_plot.group_alive = false;
    session never_up;
    session refused = plain_qt;
    refused.grants = false;
    const row rows[] = {
        {"a Wayland plot takes the keyboard: handed back", at_konsole, plain_qt, once, terminal_id},
        {"an XWayland plot, its process unknown: handed back", at_konsole, plain_x11, once, terminal_id},
        {"the plot takes it again as it draws: handed back again", at_konsole, redrawn, twice, terminal_id},
        {"the plot never takes it: nothing asked", at_konsole, level4, none, terminal_id},
        {"another program's window takes it: not the plot's, nothing asked", at_konsole, others_window, none,
         other_id},
        {"no active window for a moment: no takeover", at_konsole, windowless, none, "none"},
        {"the user elsewhere, two windows of the terminal's: none named, nothing asked", user_elsewhere, plain_qt, none, plot_id},
        {"no plot, the command ended", at_konsole, no_plot, none, terminal_id},
        {"no plot by the bound", at_konsole, never_up, none, terminal_id},
        {"a hand-back KWin does not grant is asked again, up to three times", at_konsole, refused,
         {terminal_id, terminal_id, terminal_id}, plot_id},
    };
    for (const row& r : rows) {
        const outcome o = run(r.s, r.before);
        EXPECT_EQ(o.activated, r.activated) << r.what;
        EXPECT_EQ(o.active_after, r.active_after) << r.what;
        EXPECT_EQ(o.unloads, 1) << r.what << ": the script unloaded once, after the wait";
        EXPECT_FALSE(o.loaded) << r.what << ": a script left loaded";
    }
}

// The wait's length: it ends once the plot has settled, at the bound, or
// once the command has ended with no plot.
TEST(KwinWait, TheWaitEndsAsOnX)
{
    const std::vector<news> at_konsole{{told::there, terminal_pid, terminal_id},
                                       {told::activated, terminal_pid, terminal_id}};
    struct row {
        const char* what;
        session s;
        int slices;
    };
    session qt;
    qt.told_in_slice = {{15, {{told::activated, plotter_pid, plot_id}}}};
    session never;
    session ended;
    ended.command_ends_at = 4;
    ended.group_alive = false;
    const row rows[] = {
        // Taken and handed back in slice 15, settled 300 ms (15 slices) after.
        {"settled after the hand-back", qt, 15 + 15},
        {"the bound", never, 250},
        {"the command ended, no plot", ended, 4},
    };
    for (const row& r : rows) {
        kwin_world::view v;
        for (const news& n : at_konsole)
            kwin_world::apply(v, n.what, n.pid, n.id);
        scripted_link link{r.s, 0, true, 0, {}, {}, 0, {}};
        scripted_command command{r.s, link};
        kwin_world::wait_with_script(link, command, ancestors, 3, v);
        EXPECT_EQ(link.slice, r.slices) << r.what;
    }
}

} // namespace
