#include "desktop/kwin_desktop.h"

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kwin_desktop {
namespace {

// Each function taken from libdbus-1, once, typed by its own declaration.
#define NIBUNHOU_DBUS_FUNCTIONS(X)            \
    X(dbus_error_init)                        \
    X(dbus_error_free)                        \
    X(dbus_error_is_set)                      \
    X(dbus_bus_get_private)                   \
    X(dbus_connection_set_exit_on_disconnect) \
    X(dbus_bus_get_unique_name)               \
    X(dbus_bus_name_has_owner)                \
    X(dbus_message_new_method_call)           \
    X(dbus_message_new_method_return)         \
    X(dbus_message_append_args)               \
    X(dbus_message_get_args)                  \
    X(dbus_message_unref)                     \
    X(dbus_message_get_type)                  \
    X(dbus_message_get_member)                \
    X(dbus_message_get_path)                  \
    X(dbus_message_get_no_reply)              \
    X(dbus_message_iter_init)                 \
    X(dbus_message_iter_get_arg_type)         \
    X(dbus_message_iter_get_basic)            \
    X(dbus_message_iter_next)                 \
    X(dbus_connection_send_with_reply_and_block) \
    X(dbus_connection_send)                   \
    X(dbus_connection_flush)                  \
    X(dbus_connection_read_write)             \
    X(dbus_connection_get_dispatch_status)    \
    X(dbus_connection_pop_message)            \
    X(dbus_connection_close)                  \
    X(dbus_connection_unref)

struct dbus_library {
#define NIBUNHOU_DBUS_POINTER(name) decltype(&::name) name;
    NIBUNHOU_DBUS_FUNCTIONS(NIBUNHOU_DBUS_POINTER)
#undef NIBUNHOU_DBUS_POINTER
};

dbus_library d;
DBusConnection* bus = nullptr;

bool load_dbus()
{
    static bool loaded = false;
    if (loaded)
        return true;
    void* library = dlopen("libdbus-1.so.3", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return false;
#define NIBUNHOU_DBUS_LOAD(name)                                           \
    d.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (d.name == nullptr)                                                 \
        return false;
    NIBUNHOU_DBUS_FUNCTIONS(NIBUNHOU_DBUS_LOAD)
#undef NIBUNHOU_DBUS_LOAD
    loaded = true;
    return true;
}

const char* const kwin = "org.kde.KWin";
const char* const scripting = "org.kde.kwin.Scripting";
// The script's calls come to this object of the program's.
const char* const own_path = "/nibunhou/keyboard";

// The script's name in KWin, of this process's id: no other program's.
char script_name[48];

// The script's Ready call, held unanswered until the program asks for an
// activation: its answer carries the window's id, and the script calls
// again. One script, loaded once, and no request costs a load, a start and
// an unload of its own (a second script per request took 12 ms against
// the held call's 10 in the measurements, and each would be one more to
// leave loaded).
DBusMessage* held = nullptr;

// The script. It tells the program of KWin's windows, those there first,
// then calls Ready. Unique names are never reused on a bus: a program
// killed outright cannot unload it, so once a second it asks the bus
// whether the program's name still has an owner, and unloads itself once
// it has none.
const char* const script_format =
    "(function () {\n"
    "var me = '%s', path = '%s', iface = 'nibunhou.keyboard', name = '%s';\n"
    "function tell(kind, w) {\n"
    "    callDBus(me, path, iface, 'Window', kind, w ? w.pid : 0, w ? String(w.internalId) : '');\n"
    "}\n"
    "function ready() {\n"
    "    callDBus(me, path, iface, 'Ready', function (id) {\n"
    "        var l = workspace.clientList();\n"
    "        for (var i = 0; i < l.length; ++i)\n"
    "            if (id !== '' && String(l[i].internalId) === id) workspace.activeClient = l[i];\n"
    "        ready();\n"
    "    });\n"
    "}\n"
    "workspace.clientAdded.connect(function (w) { tell('added', w); });\n"
    "workspace.clientActivated.connect(function (w) { tell('activated', w); });\n"
    "workspace.clientRemoved.connect(function (w) { tell('removed', w); });\n"
    "var l = workspace.clientList();\n"
    "for (var i = 0; i < l.length; ++i) tell('there', l[i]);\n"
    "tell('activated', workspace.activeClient);\n"
    "ready();\n"
    "var watch = new QTimer();\n"
    "watch.interval = 1000;\n"
    "watch.timeout.connect(function () {\n"
    "    callDBus('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'NameHasOwner', me,\n"
    "             function (has) {\n"
    "                 if (!has) callDBus('org.kde.KWin', '/Scripting', 'org.kde.kwin.Scripting', 'unloadScript', name);\n"
    "             });\n"
    "});\n"
    "watch.start();\n"
    "})();\n";

unsigned long long now_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<unsigned long long>(t.tv_sec) * 1000 + static_cast<unsigned long long>(t.tv_nsec) / 1000000;
}

// A call to KWin's /Scripting with up to two string arguments; its reply,
// or null.
DBusMessage* call_scripting(const char* method, const char* a, const char* b)
{
    DBusMessage* m = d.dbus_message_new_method_call(kwin, "/Scripting", scripting, method);
    if (m == nullptr)
        return nullptr;
    if (a != nullptr && b != nullptr)
        d.dbus_message_append_args(m, DBUS_TYPE_STRING, &a, DBUS_TYPE_STRING, &b, DBUS_TYPE_INVALID);
    else if (a != nullptr)
        d.dbus_message_append_args(m, DBUS_TYPE_STRING, &a, DBUS_TYPE_INVALID);
    DBusError e;
    d.dbus_error_init(&e);
    DBusMessage* reply = d.dbus_connection_send_with_reply_and_block(bus, m, 2000, &e);
    d.dbus_message_unref(m);
    d.dbus_error_free(&e);
    return reply;
}

void reply_empty(DBusMessage* m)
{
    if (d.dbus_message_get_no_reply(m))
        return;
    if (DBusMessage* r = d.dbus_message_new_method_return(m)) {
        d.dbus_connection_send(bus, r, nullptr);
        d.dbus_message_unref(r);
    }
}

// Answers the held call with the id of the window to activate ("" for
// none), so that the script is left waiting on nothing.
bool answer_held(const char* id)
{
    if (held == nullptr)
        return false;
    DBusMessage* r = d.dbus_message_new_method_return(held);
    d.dbus_message_unref(held);
    held = nullptr;
    if (r == nullptr)
        return false;
    const bool sent = d.dbus_message_append_args(r, DBUS_TYPE_STRING, &id, DBUS_TYPE_INVALID)
                      && d.dbus_connection_send(bus, r, nullptr);
    d.dbus_message_unref(r);
    d.dbus_connection_flush(bus);
    return sent;
}

// A Window call's kind, pid and id; KWin's JavaScript numbers may come as
// any of D-Bus's number types.
bool read_window(DBusMessage* m, kwin_world::told& what, long& pid, const char*& id)
{
    DBusMessageIter it;
    if (!d.dbus_message_iter_init(m, &it))
        return false;
    const char* kind = nullptr;
    id = nullptr;
    pid = 0;
    for (int index = 0; index < 3; ++index) {
        const int type = d.dbus_message_iter_get_arg_type(&it);
        if (index != 1 && type == DBUS_TYPE_STRING)
            d.dbus_message_iter_get_basic(&it, index == 0 ? &kind : &id);
        else if (index == 1 && type == DBUS_TYPE_INT32) {
            dbus_int32_t n = 0;
            d.dbus_message_iter_get_basic(&it, &n);
            pid = n;
        } else if (index == 1 && type == DBUS_TYPE_UINT32) {
            dbus_uint32_t n = 0;
            d.dbus_message_iter_get_basic(&it, &n);
            pid = static_cast<long>(n);
        } else if (index == 1 && type == DBUS_TYPE_INT64) {
            dbus_int64_t n = 0;
            d.dbus_message_iter_get_basic(&it, &n);
            pid = static_cast<long>(n);
        } else if (index == 1 && type == DBUS_TYPE_DOUBLE) {
            double n = 0;
            d.dbus_message_iter_get_basic(&it, &n);
            pid = static_cast<long>(n);
        } else
            return false;
        if (index < 2 && !d.dbus_message_iter_next(&it))
            return false;
    }
    if (pid < 0)
        pid = 0;
    if (std::strcmp(kind, "there") == 0)
        what = kwin_world::told::there;
    else if (std::strcmp(kind, "added") == 0)
        what = kwin_world::told::added;
    else if (std::strcmp(kind, "activated") == 0)
        what = kwin_world::told::activated;
    else if (std::strcmp(kind, "removed") == 0)
        what = kwin_world::told::removed;
    else
        return false;
    return true;
}

// The calls that have come, applied; whether the script has called Ready.
bool take_calls(kwin_world::view& seen)
{
    bool ready = false;
    while (DBusMessage* m = d.dbus_connection_pop_message(bus)) {
        const char* member = d.dbus_message_get_member(m);
        const char* path = d.dbus_message_get_path(m);
        if (d.dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL || member == nullptr || path == nullptr
            || std::strcmp(path, own_path) != 0) {
            d.dbus_message_unref(m);
            continue;
        }
        if (std::strcmp(member, "Ready") == 0) {
            if (held != nullptr)
                answer_held("");
            held = m;
            ready = true;
            continue;
        }
        kwin_world::told what{};
        long pid = 0;
        const char* id = nullptr;
        if (std::strcmp(member, "Window") == 0 && read_window(m, what, pid, id))
            kwin_world::apply(seen, what, pid, id);
        reply_empty(m);
        d.dbus_message_unref(m);
    }
    return ready;
}

// Waits until the deadline, or the script's Ready where until_ready.
bool pump_until(unsigned long long deadline, kwin_world::view& seen, bool until_ready)
{
    bool ready = false;
    for (unsigned long long now = now_ms(); now < deadline; now = now_ms()) {
        // Calls that came during a blocking call are queued already: a wait
        // on the socket would not see them.
        if (d.dbus_connection_get_dispatch_status(bus) != DBUS_DISPATCH_DATA_REMAINS
            && !d.dbus_connection_read_write(bus, static_cast<int>(deadline - now)))
            break;
        ready = take_calls(seen) || ready;
        if (until_ready && ready)
            break;
    }
    return take_calls(seen) || ready;
}

void let_bus_go()
{
    d.dbus_connection_close(bus);
    d.dbus_connection_unref(bus);
    bus = nullptr;
}

bool load_and_start(kwin_world::view& seen)
{
    DBusError e;
    d.dbus_error_init(&e);
    const char* me = d.dbus_bus_get_unique_name(bus);
    const bool kwin_there = me != nullptr && d.dbus_bus_name_has_owner(bus, kwin, &e);
    d.dbus_error_free(&e);
    if (!kwin_there)
        return false;
    std::snprintf(script_name, sizeof script_name, "nibunhou-keyboard-%d", static_cast<int>(getpid()));
    char text[4096];
    const int length = std::snprintf(text, sizeof text, script_format, me, own_path, script_name);
    // The script's text in memory, read by KWin through this process's
    // /proc: nothing is written to a file.
    const int fd = memfd_create("nibunhou-keyboard", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/fd/%d", static_cast<int>(getpid()), fd);
    bool ready = false;
    if (length > 0 && length < static_cast<int>(sizeof text) && write(fd, text, length) == length) {
        DBusMessage* loaded = call_scripting("loadScript", path, script_name);
        if (loaded != nullptr) {
            d.dbus_message_unref(loaded);
            if (DBusMessage* started = call_scripting("start", nullptr, nullptr))
                d.dbus_message_unref(started);
            // KWin reads the text as the script starts: the memfd is kept
            // until the script has called (measured: 1.5 ms after start).
            ready = pump_until(now_ms() + 1000, seen, true);
            if (!ready)
                close();
        }
    }
    ::close(fd);
    return ready;
}

} // namespace

bool open(kwin_world::view& seen)
{
    // Only a session bus the session names: without one libdbus would try
    // to autolaunch a bus of its own (dbus-launch), which would outlive the
    // program.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0' || !load_dbus())
        return false;
    DBusError e;
    d.dbus_error_init(&e);
    bus = d.dbus_bus_get_private(DBUS_BUS_SESSION, &e);
    d.dbus_error_free(&e);
    if (bus == nullptr)
        return false;
    d.dbus_connection_set_exit_on_disconnect(bus, FALSE);
    if (!load_and_start(seen)) {
        if (bus != nullptr)
            let_bus_go();
        return false;
    }
    seen.waiting = true;
    return true;
}

void pump(unsigned ms, kwin_world::view& seen)
{
    if (bus != nullptr)
        pump_until(now_ms() + ms, seen, false);
}

bool activate(const char* id)
{
    return bus != nullptr && answer_held(id);
}

void close()
{
    if (bus == nullptr)
        return;
    answer_held("");
    if (script_name[0] != '\0')
        if (DBusMessage* r = call_scripting("unloadScript", script_name, nullptr))
            d.dbus_message_unref(r);
    script_name[0] = '\0';
    d.dbus_connection_flush(bus);
    let_bus_go();
}

} // namespace kwin_desktop
