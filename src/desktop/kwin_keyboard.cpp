#include "desktop/kwin_keyboard.h"

#include "desktop/kwin_desktop.h"
#include "desktop/kwin_world.h"
#include "keyboard/keyboard_policy.h"
#include "desktop/linux_processes.h"

namespace kwin_keyboard {
namespace {

constexpr int most_ancestors = 16;
pid_t ancestors[most_ancestors];
int ancestor_count = 0;
kwin_world::view seen;

struct kwin_link {
    void pump(unsigned ms, kwin_world::view& v) { kwin_desktop::pump(ms, v); }
    bool activate(const char* id) { return kwin_desktop::activate(id); }
    void unload() { kwin_desktop::close(); }
};

// The command's processes as far as seen: the command and, slice by
// slice, the children of those seen (gnuplot's window may name a gnuplot
// that has ended by the time KWin lists it).
struct command_processes {
    static constexpr int most = 32;
    pid_t session;
    bool (*ended_within)(unsigned);
    const char* mark;
    pid_t pids[most];
    int count;
    unsigned group_gone_ms;

    // As on X: gnuplot-x11's gnuplot ends once it has handed its window to
    // a gnuplot_x11 of its own, which stays in the command's process
    // group; gnuplot-qt's window may be listed a moment after the group
    // has gone. The command counts as ended once none of its group has
    // been left for the settle time. Called once a slice.
    bool ended(unsigned ms)
    {
        if (ended_within(ms) && !linux_processes::group_has_members(session))
            group_gone_ms += keyboard_policy::plot_slice_ms;
        return group_gone_ms >= keyboard_policy::settle_ms;
    }
    void note_children()
    {
        for (int i = 0; i < count; ++i) {
            pid_t children[most];
            const int n = linux_processes::children_of(pids[i], children, most);
            for (int c = 0; c < n && count < most; ++c)
                if (!keyboard_policy::among(children[c], pids, count))
                    pids[count++] = children[c];
        }
    }
    bool of_the_command(long pid) const
    {
        const pid_t p = static_cast<pid_t>(pid);
        return p > 0
               && (keyboard_policy::among(p, pids, count) || linux_processes::in_group(p, session)
                   || linux_processes::environment_holds(p, mark));
    }
    bool group_alive() const { return linux_processes::group_has_members(session); }
};

} // namespace

bool begin(const pid_t* up, int count)
{
    seen = kwin_world::view{};
    if (!kwin_desktop::open(seen))
        return false;
    ancestor_count = 0;
    for (int i = 0; i < count && i < most_ancestors; ++i)
        ancestors[ancestor_count++] = up[i];
    // Over ssh, or from a program with no window of KWin's, no window is
    // an ancestor's: nothing is done.
    for (int i = 0; i < seen.count; ++i)
        if (keyboard_policy::among(static_cast<pid_t>(seen.windows[i].pid), ancestors, ancestor_count))
            return true;
    kwin_desktop::close();
    return false;
}

void wait(pid_t session, bool (*ended)(unsigned slice_ms), const char* mark)
{
    command_processes command{session, ended, mark, {session}, 1, 0};
    kwin_link link;
    kwin_world::wait_with_script(link, command, ancestors, ancestor_count, seen);
}

} // namespace kwin_keyboard
