// The X layer's calls against a real X server: an Xvfb of the test's own,
// with the test itself as the window manager (it sets the EWMH properties
// the layer reads, and reads the requests the layer sends), and with
// openbox, which manages windows the test makes; then the wait's world,
// which finds the plot among the windows by their processes. The test's
// own windows and reads go through its own connection.

// GoogleTest before Xlib, whose macros (None) would rename its own.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "desktop/desktop_keyboard.h"
#include "dialogue_runner.h"
#include "own_children.h"
#include "waiting_child.h"
#include "desktop/x_desktop.h"

extern char** environ;

namespace {

bool on_path(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Whether condition() holds within seconds (a bound for a loaded machine,
// not a measure).
template <class Condition>
bool eventually(Condition condition, double seconds = 30)
{
    const double deadline = seconds_now() + seconds;
    for (;;) {
        if (condition())
            return true;
        if (seconds_now() > deadline)
            return false;
        usleep(10000);
    }
}

// Ends an own child and reaps it: SIGTERM, then SIGKILL where it has not
// ended within 10 s.
void end_child(pid_t& pid)
{
    if (pid <= 0)
        return;
    const std::string refused = signal_own_child(pid, SIGTERM);
    if (!refused.empty()) {
        ADD_FAILURE() << refused;
        pid = -1;
        return;
    }
    const bool ended = eventually([&] { return waitpid(pid, nullptr, WNOHANG) != 0; }, 10);
    if (!ended && signal_own_child(pid, SIGKILL).empty())
        waitpid(pid, nullptr, 0);
    pid = -1;
}

// In a child just forked: it ends with the test, however the test ends,
// and its output goes to log (or nowhere).
void child_of_the_test(pid_t test, const char* log)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != test)
        _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(log != nullptr ? log : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
}

// Starts Xvfb on a display number it picks itself; its pid, or -1.
pid_t start_x_server(std::string& display)
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    const pid_t test = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        child_of_the_test(test, nullptr);
        const std::string fd = std::to_string(ends[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    // It writes the number once it takes connections.
    std::string number;
    char c = 0;
    while (pid > 0 && read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    if (pid > 0 && (number.empty() || c != '\n')) {
        pid_t failed = pid;
        end_child(failed);
        return -1;
    }
    display = ":" + number;
    return pid;
}

// The test's own view of the server, and its windows.
class XServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!on_path("Xvfb"))
            GTEST_SKIP() << "needs Xvfb (apt-get install xvfb)";
        server = start_x_server(display);
        ASSERT_GT(server, 0) << "Xvfb did not start";
        d = XOpenDisplay(display.c_str());
        ASSERT_NE(d, nullptr) << "no connection to " << display;
        root = DefaultRootWindow(d);
        clock = make_window(root, 0, 0, 1, 1);
        XSelectInput(d, clock, PropertyChangeMask);
        char name[256] = "";
        ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
        host = name;
    }
    void TearDown() override
    {
        x_desktop::close();
        if (d != nullptr)
            XCloseDisplay(d);
        end_child(manager);
        end_child(server);
    }

    Atom atom(const char* name) { return XInternAtom(d, name, False); }
    Window make_window(Window parent, int x, int y, unsigned width, unsigned height)
    {
        return XCreateSimpleWindow(d, parent, x, y, width, height, 0, 0, 0);
    }
    void set_items(Window w, const char* name, Atom type, const std::vector<unsigned long>& items)
    {
        std::vector<long> values(items.begin(), items.end());
        XChangeProperty(d, w, atom(name), type, 32, PropModeReplace, reinterpret_cast<unsigned char*>(values.data()),
                        static_cast<int>(values.size()));
        XSync(d, False);
    }
    std::vector<unsigned long> items(Window w, const char* name, Atom type)
    {
        std::vector<unsigned long> found;
        Atom got = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, atom(name), 0, 4096, False, type, &got, &format, &count, &after, &data) == Success
            && data != nullptr) {
            if (format == 32)
                found.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
            XFree(data);
        }
        return found;
    }
    // The client as the window manager sees it: a process, on a machine
    // (none named where machine is empty).
    void set_owner(Window w, unsigned long pid, const std::string& machine)
    {
        set_items(w, "_NET_WM_PID", XA_CARDINAL, {pid});
        if (!machine.empty()) {
            XChangeProperty(d, w, atom("WM_CLIENT_MACHINE"), XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(machine.data()), static_cast<int>(machine.size()));
            XSync(d, False);
        }
    }
    bool is_viewable(Window w)
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(d, w, &a) != 0 && a.map_state == IsViewable;
    }
    // The server's time now, as the time of an empty property change.
    Time server_time()
    {
        XChangeProperty(d, clock, atom("_TEST_TIME"), XA_STRING, 8, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(""), 0);
        XEvent e{};
        XWindowEvent(d, clock, PropertyChangeMask, &e);
        return e.xproperty.time;
    }
    // Each connection's requests are carried out in order: the test's
    // first, then the layer's (any call of its that asks the server, here
    // the active window, reads every event sent to it before its answer),
    // then the test's again, which reads what the layer's requests sent it.
    void both_carried_out()
    {
        XSync(d, False);
        x_desktop::active_window();
        XSync(d, False);
    }

    std::string display, host;
    pid_t server = -1, manager = -1;
    Display* d = nullptr;
    Window root = None, clock = None;
};

// The test is the window manager: it names a window of its own as the
// EWMH check asks, and takes the requests sent to the root. Its own
// windows map as it asks, unmanaged, where it puts them.
class TestAsWindowManager : public XServer {
protected:
    void act_as_window_manager()
    {
        const Window check = make_window(root, 0, 0, 1, 1);
        set_items(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {check});
        set_items(check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {check});
        XSelectInput(d, root, SubstructureRedirectMask);
        XSync(d, False);
    }
    void SetUp() override
    {
        XServer::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        act_as_window_manager();
        ASSERT_TRUE(x_desktop::open(display.c_str()));
    }
};

// openbox manages the test's windows.
class UnderOpenbox : public XServer {
protected:
    void SetUp() override
    {
        XServer::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!on_path("openbox"))
            GTEST_SKIP() << "needs openbox (apt-get install openbox)";
        // It keeps a cache under its HOME: one of the test's own.
        const std::string home = std::string(NIBUNHOU_X_DESKTOP_WORK) + "/"
                                 + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(NIBUNHOU_X_DESKTOP_WORK, 0755);
        mkdir(home.c_str(), 0755);
        const std::string log = home + "/openbox.log";
        const pid_t test = getpid();
        manager = fork();
        if (manager == 0) {
            child_of_the_test(test, log.c_str());
            setenv("DISPLAY", display.c_str(), 1);
            setenv("HOME", home.c_str(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(manager, 0) << "fork failed";
        ASSERT_TRUE(eventually([&] { return !items(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); }))
            << "openbox did not start (" << log << ")";
        // It names itself before it has set up, and drops what it is asked
        // until then, a window's map among it (6 of 6 maps right after the
        // name were never shown): the test asks it the frame a window would
        // have until it answers.
        const Window probe = make_window(root, 0, 0, 10, 10);
        ASSERT_TRUE(eventually([&] {
            if (!items(probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty())
                return true;
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = probe;
            e.xclient.message_type = atom("_NET_REQUEST_FRAME_EXTENTS");
            e.xclient.format = 32;
            XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XSync(d, False);
            return false;
        })) << "openbox did not answer (" << log << ")";
        ASSERT_TRUE(x_desktop::open(display.c_str())) << "the EWMH check holds under openbox";
    }
    bool listed(Window w, const char* list)
    {
        const std::vector<unsigned long> windows = items(root, list, XA_WINDOW);
        return std::find(windows.begin(), windows.end(), w) != windows.end();
    }
    // A top-level window of this process, mapped, once openbox shows it.
    Window managed_client(int x, int y)
    {
        const Window w = make_window(root, x, y, 200, 150);
        set_owner(w, static_cast<unsigned long>(getpid()), host);
        XMapWindow(d, w);
        XSync(d, False);
        EXPECT_TRUE(eventually([&] { return listed(w, "_NET_CLIENT_LIST_STACKING") && is_viewable(w); }))
            << "openbox did not show window " << w;
        return w;
    }
    // Where w lies in openbox's stacking, counted from the bottom; -1 where
    // it is not there.
    long stacking_place(Window w)
    {
        const std::vector<unsigned long> stacking = items(root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
        const auto at = std::find(stacking.begin(), stacking.end(), w);
        return at == stacking.end() ? -1 : at - stacking.begin();
    }
};

// A bare server first: no window manager.
TEST_F(XServer, OpensOnlyWhereAWindowManagerFollowsTheEwmh)
{
    EXPECT_FALSE(x_desktop::open(display.c_str())) << "no window manager";
    const Window check = make_window(root, 0, 0, 1, 1), other = make_window(root, 0, 0, 1, 1);
    struct row {
        const char* what;
        Window root_names, check_names;
        bool opens;
    };
    const row rows[] = {
        {"the root names a window that names nothing", check, None, false},
        {"the root names a window that names another", check, other, false},
        {"the root names a window that names itself", check, check, true},
    };
    for (const row& r : rows) {
        set_items(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {r.root_names});
        if (r.check_names != None)
            set_items(check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {r.check_names});
        EXPECT_EQ(x_desktop::open(display.c_str()), r.opens) << r.what;
        x_desktop::close();
    }
}

TEST_F(TestAsWindowManager, AWindowIdNamesAWindowThatIsThere)
{
    const Window w = make_window(root, 0, 0, 10, 10), gone = make_window(root, 0, 0, 10, 10);
    XDestroyWindow(d, gone);
    XSync(d, False);
    const std::string id = std::to_string(w);
    struct row {
        const char* what;
        const char* id;
        Window named;
    };
    const std::string gone_id = std::to_string(gone), trailing = id + "abc", blank = " " + id,
                      negative = "-" + id;
    const row rows[] = {
        {"a window that is there", id.c_str(), w},
        {"a window that has gone", gone_id.c_str(), None},
        {"trailing letters", trailing.c_str(), None},
        {"12abc", "12abc", None},
        {"a leading blank", blank.c_str(), None},
        {"a sign", negative.c_str(), None},
        {"hexadecimal", "0x1", None},
        {"0", "0", None},
        {"empty", "", None},
        {"unset", nullptr, None},
    };
    for (const row& r : rows)
        EXPECT_EQ(x_desktop::existing_window(r.id), r.named) << r.what << ": \"" << (r.id ? r.id : "(null)") << '"';
}

// The process of the client a window lies in, and the client.
TEST_F(TestAsWindowManager, AWindowIsTracedToItsClientAndItsProcess)
{
    // Clients, top-level and listed; one of this machine's holds a window
    // (as xterm's client holds its WINDOWID) that holds another.
    const Window here = make_window(root, 0, 0, 100, 100), here_inner = make_window(here, 0, 0, 50, 50),
                 here_innermost = make_window(here_inner, 0, 0, 10, 10);
    const Window elsewhere = make_window(root, 0, 0, 100, 100), elsewhere_inner = make_window(elsewhere, 0, 0, 5, 5);
    const Window longer_name = make_window(root, 0, 0, 100, 100), no_machine = make_window(root, 0, 0, 100, 100),
                 pid_zero = make_window(root, 0, 0, 100, 100);
    set_owner(here, 4242, host);
    set_owner(elsewhere, 4343, "another-host");
    set_owner(longer_name, 4444, host + ".example");
    set_owner(no_machine, 4545, "");
    set_owner(pid_zero, 0, host);
    // A client inside a window that names a process (as a frame of a
    // window manager's might): a window of the client's that names none
    // takes no process from above the client.
    const Window frame = make_window(root, 0, 0, 300, 300), framed = make_window(frame, 5, 5, 200, 200),
                 framed_inner = make_window(framed, 0, 0, 10, 10);
    set_owner(frame, 4646, host);
    const Window unlisted = make_window(root, 0, 0, 10, 10);
    set_items(root, "_NET_CLIENT_LIST", XA_WINDOW, {here, elsewhere, longer_name, no_machine, pid_zero, framed});

    struct row {
        const char* what;
        Window w;
        pid_t process;
        Window client;
    };
    const row rows[] = {
        {"a client of this machine's", here, 4242, here},
        {"a window inside it", here_inner, 4242, here},
        {"a window inside that", here_innermost, 4242, here},
        {"a client of another machine's", elsewhere, 0, elsewhere},
        {"a window inside that", elsewhere_inner, 0, elsewhere},
        {"a machine named longer than this one", longer_name, 0, longer_name},
        {"no machine named", no_machine, 0, no_machine},
        {"process 0", pid_zero, 0, pid_zero},
        {"a framed client that names no process", framed, 0, framed},
        {"a window inside it", framed_inner, 0, framed},
        {"the frame, no client", frame, 4646, None},
        {"a window no one manages", unlisted, 0, None},
        {"none", None, 0, None},
    };
    for (const row& r : rows) {
        EXPECT_EQ(x_desktop::local_process_of(r.w), r.process) << r.what;
        EXPECT_EQ(x_desktop::managed_window_of(r.w), r.client) << r.what;
    }
    Window listed[8] = {};
    ASSERT_EQ(x_desktop::clients(listed, 2), 2);
    EXPECT_EQ(listed[0], here);
    EXPECT_EQ(listed[1], elsewhere);
    EXPECT_EQ(x_desktop::clients(listed, 8), 6);
    EXPECT_EQ(listed[5], framed);
}

// The requests as the window manager gets them: for w, from a pager
// (source 2), the hand-back at the server's time and with no active window
// of the asker's; the restack of the lower window just below the upper,
// where the manager lists the EWMH's restack among what it supports.
TEST_F(TestAsWindowManager, RequestsReachTheWindowManagerAsAPagersDo)
{
    set_items(root, "_NET_SUPPORTED", XA_ATOM, {atom("_NET_ACTIVE_WINDOW"), atom("_NET_RESTACK_WINDOW")});
    x_desktop::close();
    ASSERT_TRUE(x_desktop::open(display.c_str()));
    const Window w = make_window(root, 0, 0, 10, 10), upper = make_window(root, 0, 0, 10, 10);
    const Time before = server_time();
    x_desktop::activate(w);
    x_desktop::restack_below(w, upper);
    both_carried_out();
    const Time after = server_time();
    std::vector<XClientMessageEvent> sent;
    for (XEvent e{}; XCheckTypedEvent(d, ClientMessage, &e);)
        sent.push_back(e.xclient);
    ASSERT_EQ(sent.size(), 2u) << "one hand-back, one restack";
    const XClientMessageEvent &hand_back = sent[0], &restack = sent[1];
    EXPECT_EQ(hand_back.message_type, atom("_NET_ACTIVE_WINDOW"));
    EXPECT_EQ(restack.message_type, atom("_NET_RESTACK_WINDOW"));
    for (const XClientMessageEvent& m : sent) {
        EXPECT_EQ(m.window, w);
        EXPECT_TRUE(m.send_event);
        EXPECT_EQ(m.format, 32);
        EXPECT_EQ(m.data.l[0], 2) << "the source indication of a pager";
    }
    const Time at = static_cast<Time>(hand_back.data.l[1]);
    EXPECT_TRUE(before <= at && at <= after) << "the hand-back's time " << at << ", the server's " << before
                                             << " before and " << after << " after";
    EXPECT_EQ(hand_back.data.l[2], static_cast<long>(None)) << "the asker's active window";
    EXPECT_EQ(restack.data.l[1], static_cast<long>(upper));
    EXPECT_EQ(restack.data.l[2], Below) << "the one form fluxbox and the EWMH agree on";
}

// Where the window manager has no restack of the EWMH's (xfwm4), the
// ICCCM's stacking request: the upper window just above the lower.
TEST_F(TestAsWindowManager, WithoutTheEwmhsRestackTheIcccmsRequest)
{
    const Window lower = make_window(root, 0, 0, 10, 10), upper = make_window(root, 0, 0, 10, 10);
    XSync(d, False);
    x_desktop::restack_below(lower, upper);
    both_carried_out();
    XEvent e{};
    EXPECT_FALSE(XCheckTypedEvent(d, ClientMessage, &e)) << "no client message";
    ASSERT_TRUE(XCheckTypedEvent(d, ConfigureRequest, &e)) << "the request reaches the window manager";
    EXPECT_EQ(e.xconfigurerequest.window, upper);
    EXPECT_EQ(e.xconfigurerequest.value_mask & (CWSibling | CWStackMode),
              static_cast<unsigned long>(CWSibling | CWStackMode));
    EXPECT_EQ(e.xconfigurerequest.above, lower);
    EXPECT_EQ(e.xconfigurerequest.detail, Above);
}

// Where a window lies on the screen: its frame (the top-level window that
// holds it, as a window manager's frame does), right and bottom edges
// outside it, borders included.
TEST_F(TestAsWindowManager, AWindowIsWhereItsFrameWasPut)
{
    const Window frame = make_window(root, 100, 200, 400, 300), gone = make_window(root, 1, 2, 3, 4);
    XDestroyWindow(d, gone);
    const Window bordered = XCreateSimpleWindow(d, root, 50, 60, 100, 80, 3, 0, 0);
    struct row {
        const char* what;
        Window w;
        keyboard_policy::rectangle at;
    };
    const row rows[] = {
        {"top-level", make_window(root, 10, 20, 300, 150), {10, 20, 310, 170}},
        {"top-level, tall", make_window(root, 400, 37, 50, 600), {400, 37, 450, 637}},
        {"inside a frame: the frame", make_window(frame, 5, 7, 30, 40), {100, 200, 500, 500}},
        {"with a border", bordered, {50, 60, 156, 146}},
        {"gone", gone, {0, 0, 0, 0}},
    };
    XSync(d, False);
    for (const row& r : rows) {
        const keyboard_policy::rectangle got = x_desktop::on_screen(r.w);
        EXPECT_TRUE(got.left == r.at.left && got.top == r.at.top && got.right == r.at.right
                    && got.bottom == r.at.bottom)
            << r.what << ": " << got.left << ',' << got.top << ' ' << got.right << ',' << got.bottom;
    }
}

TEST_F(TestAsWindowManager, AWindowIsViewableWhereItAndItsAncestorsAreMapped)
{
    const Window mapped = make_window(root, 0, 0, 10, 10), unmapped = make_window(root, 0, 0, 10, 10),
                 in_unmapped = make_window(unmapped, 0, 0, 5, 5), gone = make_window(root, 0, 0, 10, 10);
    XMapWindow(d, mapped);
    XMapWindow(d, in_unmapped);
    XDestroyWindow(d, gone);
    XSync(d, False);
    EXPECT_TRUE(x_desktop::viewable(mapped));
    EXPECT_FALSE(x_desktop::viewable(unmapped));
    EXPECT_FALSE(x_desktop::viewable(in_unmapped)) << "mapped, inside an unmapped window";
    EXPECT_FALSE(x_desktop::viewable(gone));
}

// The X server's stacking of the frames, whatever a window manager's list
// says (icewm's lags behind a raise, fluxbox's keeps the order of coming).
TEST_F(TestAsWindowManager, AboveIsByTheServersStacking)
{
    const Window bottom = make_window(root, 0, 0, 10, 10), middle = make_window(root, 0, 0, 10, 10),
                 top = make_window(root, 0, 0, 10, 10), in_top = make_window(top, 0, 0, 5, 5),
                 gone = make_window(root, 0, 0, 10, 10);
    XDestroyWindow(d, gone);
    // The manager's list says the opposite.
    set_items(root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW, {top, middle, bottom});
    XSync(d, False);
    struct row {
        const char* what;
        Window a, b;
        bool above;
    };
    const row rows[] = {
        {"top over bottom", top, bottom, true},     {"bottom over top", bottom, top, false},
        {"middle over bottom", middle, bottom, true}, {"middle over top", middle, top, false},
        {"itself", middle, middle, false},         {"inside top, over middle", in_top, middle, true},
        {"inside top, over top", in_top, top, false}, {"over one gone", top, gone, false},
        {"one gone over", gone, bottom, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(x_desktop::lies_above(r.a, r.b), r.above) << r.what;
    XRaiseWindow(d, bottom);
    XSync(d, False);
    EXPECT_TRUE(x_desktop::lies_above(bottom, top)) << "raised";
}

// The keyboard coming to a watched window is told once; the keyboard
// leaving it is not its coming.
TEST_F(TestAsWindowManager, TheKeyboardComingToAWatchedWindowIsToldOnce)
{
    const Window watched = make_window(root, 0, 0, 100, 100), other = make_window(root, 200, 0, 100, 100);
    XMapWindow(d, watched);
    XMapWindow(d, other);
    x_desktop::watch_keyboard_of(watched);
    both_carried_out();
    EXPECT_FALSE(x_desktop::keyboard_came_to(watched)) << "before any focus change";
    const auto give_keyboard = [&](Window w) {
        XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
        both_carried_out();
    };
    struct step {
        const char* what;
        Window to;
        bool came;
    };
    const step steps[] = {
        {"to it", watched, true},
        {"away to another", other, false},
        {"back to it", watched, true},
    };
    for (const step& s : steps) {
        give_keyboard(s.to);
        EXPECT_EQ(x_desktop::keyboard_came_to(watched), s.came) << "the keyboard " << s.what;
        EXPECT_FALSE(x_desktop::keyboard_came_to(watched)) << "asked again after the keyboard went " << s.what;
    }
}

// A real window manager: the windows it shows, the clients it lists inside
// its frames, and the requests it grants.
TEST_F(UnderOpenbox, ItsClientsAreSeenAsItShowsThem)
{
    const Window unmapped = make_window(root, 0, 0, 100, 100);
    set_owner(unmapped, static_cast<unsigned long>(getpid()), host);
    XSync(d, False);
    EXPECT_FALSE(x_desktop::viewable(unmapped));
    const Window client = make_window(root, 50, 50, 300, 200), inner = make_window(client, 0, 0, 100, 100);
    set_owner(client, static_cast<unsigned long>(getpid()), host);
    XMapWindow(d, inner);
    XMapWindow(d, client);
    XSync(d, False);
    ASSERT_TRUE(eventually([&] { return listed(client, "_NET_CLIENT_LIST") && is_viewable(client); }))
        << "openbox did not show the window";
    EXPECT_TRUE(x_desktop::viewable(client));
    EXPECT_TRUE(x_desktop::viewable(inner));
    Window parent = None, top = None, *children = nullptr;
    unsigned n = 0;
    ASSERT_NE(XQueryTree(d, client, &top, &parent, &children, &n), 0);
    if (children != nullptr)
        XFree(children);
    EXPECT_NE(parent, root) << "openbox framed the client";
    EXPECT_EQ(x_desktop::managed_window_of(inner), client);
    EXPECT_EQ(x_desktop::managed_window_of(parent), None) << "its frame";
    EXPECT_EQ(x_desktop::local_process_of(inner), getpid());
    Window listed_clients[8] = {};
    ASSERT_EQ(x_desktop::clients(listed_clients, 8), 1);
    EXPECT_EQ(listed_clients[0], client);
}

TEST_F(UnderOpenbox, ItGrantsTheRestackAndTheHandBack)
{
    const Window first = managed_client(0, 0), second = managed_client(100, 100);
    ASSERT_FALSE(HasFailure());
    const bool second_above = stacking_place(second) > stacking_place(first);
    const Window upper = second_above ? second : first, lower = second_above ? first : second;
    EXPECT_TRUE(x_desktop::lies_above(upper, lower));
    EXPECT_FALSE(x_desktop::lies_above(lower, upper));

    x_desktop::restack_below(upper, lower);
    ASSERT_TRUE(eventually([&] { return stacking_place(lower) > stacking_place(upper); }))
        << "openbox did not restack the upper window just below the lower";
    EXPECT_TRUE(x_desktop::lies_above(lower, upper));
    EXPECT_FALSE(x_desktop::lies_above(upper, lower));

    // openbox gives a new window the keyboard as it shows it.
    const auto active_is = [&](Window w) {
        return items(root, "_NET_ACTIVE_WINDOW", XA_WINDOW) == std::vector<unsigned long>{w};
    };
    ASSERT_TRUE(eventually([&] { return active_is(second); })) << "openbox did not give the new window the keyboard";
    x_desktop::activate(first);
    ASSERT_TRUE(eventually([&] { return active_is(first); })) << "openbox did not hand the keyboard back";
    EXPECT_EQ(x_desktop::active_window(), first);
}

// The wait's world (desktop_keyboard_x11.cpp) through the program's entry
// points, the test as the window manager and the command's processes its
// children: the plot is a window of a process of the command's, which the
// hand-back the wait asks for shows, and the command counts as ended once
// none of its group is left. Each slice of the wait is one call of the
// script's, which may list the plot only then.
struct {
    int slices = 0, list_at = 0;
    bool command_ended = false;
    std::function<void()> list_plot;
} script;

bool scripted_slice(unsigned)
{
    if (++script.slices == script.list_at)
        script.list_plot();
    return script.command_ended;
}

TEST_F(TestAsWindowManager, ThePlotIsAWindowOfTheCommandsProcesses)
{
    if (getppid() <= 1)
        GTEST_SKIP() << "the terminal's process is to be an ancestor: the test's parent is init";
    // A process the command's processes leave comes to the test.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    x_desktop::close();  // the program's begin opens it
    const Window terminal = make_window(root, 0, 0, 400, 300);
    set_owner(terminal, static_cast<unsigned long>(getppid()), host);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("WINDOWID", std::to_string(terminal).c_str(), 1);
    for (const char* name : {"WAYLAND_DISPLAY", "TMUX", "STY"})
        unsetenv(name);

    enum class owner { command, its_child_in_a_group_of_its_own, left_in_its_group, marked, unmarked };
    // A slice after a command that had ended with its group would have
    // settled.
    constexpr int late = keyboard_policy::settle_ms / keyboard_policy::plot_slice_ms + 5;
    struct row {
        const char* what;
        owner by;
        bool command_ended;
        int listed_at;  // the slice; 0: before the wait
        bool group_gone;
        bool plot;
    };
    const row rows[] = {
        {"the command", owner::command, false, 0, false, true},
        {"a child of the command's in a group of its own", owner::its_child_in_a_group_of_its_own, false, 0, false,
         true},
        {"a process left in the command's group", owner::left_in_its_group, false, 0, false, true},
        {"a process of another session with the mark", owner::marked, false, 0, false, true},
        {"a process of another session without it", owner::unmarked, false, 0, false, false},
        {"the command, listed after it has ended while its group is left", owner::command, true, late, false, true},
        {"a marked process, listed after the command and its group have gone", owner::marked, true, late, true, false},
    };
    // Begun once, as the program begins; each wait lets the display go,
    // which the next row opens again.
    ASSERT_TRUE(desktop_keyboard_begin()) << "the terminal named by WINDOWID";
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        if (&r != rows) {
            ASSERT_TRUE(x_desktop::open(display.c_str()));
        }
        waiting_child command, other;
        ASSERT_GT(command.start([by = r.by] {
            setsid();
            if (by == owner::its_child_in_a_group_of_its_own) {
                const pid_t child = fork();
                if (child == 0) {
                    setpgid(0, 0);
                    close(1);
                    wait_for_end_of_input();
                    _exit(0);
                }
                return std::vector<pid_t>{child};
            }
            if (by == owner::left_in_its_group) {
                // Its child starts it and ends, as gnuplot -persist does.
                int told[2];
                if (pipe(told) != 0)
                    return std::vector<pid_t>{};
                const pid_t child = fork();
                if (child == 0) {
                    const pid_t left = fork();
                    if (left == 0) {
                        close(1);
                        wait_for_end_of_input();
                        _exit(0);
                    }
                    _exit(write(told[1], &left, sizeof left) == sizeof left ? 0 : 1);
                }
                pid_t left = -1;
                if (read(told[0], &left, sizeof left) != sizeof left)
                    left = -1;
                waitpid(child, nullptr, 0);
                return std::vector<pid_t>{left};
            }
            return std::vector<pid_t>{};
        }),
                  0);
        if (r.by == owner::marked || r.by == owner::unmarked) {
            char** const environment = r.by == owner::marked ? desktop_keyboard_environment() : environ;
            ASSERT_GT(other.start_program("/bin/cat", environment), 0);
        }
        const pid_t session = command.pid;
        pid_t plot_owner = session;
        if (r.by == owner::its_child_in_a_group_of_its_own || r.by == owner::left_in_its_group) {
            ASSERT_EQ(command.reported.size(), 1u);
            plot_owner = command.reported[0];
        } else if (r.by == owner::marked || r.by == owner::unmarked) {
            plot_owner = other.pid;
        }
        ASSERT_GT(plot_owner, 1);
        if (r.group_gone)
            command.end();

        // The plot beside the terminal, with the keyboard.
        const Window plot = make_window(root, 600, 0, 200, 150);
        set_owner(plot, static_cast<unsigned long>(plot_owner), host);
        XMapWindow(d, plot);
        set_items(root, "_NET_ACTIVE_WINDOW", XA_WINDOW, {plot});
        // Listed first, so that no other client is taken for it.
        script.list_plot = [&] { set_items(root, "_NET_CLIENT_LIST", XA_WINDOW, {plot, terminal}); };
        set_items(root, "_NET_CLIENT_LIST", XA_WINDOW, {terminal});
        script.slices = 0;
        script.list_at = r.listed_at;
        script.command_ended = r.command_ended;
        if (r.listed_at == 0)
            script.list_plot();

        desktop_keyboard_wait(session, scripted_slice);
        XSync(d, False);
        int hand_backs = 0;
        for (XEvent e{}; XCheckTypedEvent(d, ClientMessage, &e);)
            hand_backs += e.xclient.message_type == atom("_NET_ACTIVE_WINDOW") && e.xclient.window == terminal;
        // How often it is asked is keyboard_policy's.
        EXPECT_EQ(hand_backs > 0, r.plot) << hand_backs << " hand-backs asked for";

        command.end();
        other.end();
        if (r.by == owner::left_in_its_group)
            waitpid(plot_owner, nullptr, 0);
        XDestroyWindow(d, plot);
    }
}

} // namespace
