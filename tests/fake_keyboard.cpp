// Types text into whatever window of a KWin session has the keyboard, as
// a person at its keyboard would: through KWin's fake input protocol
// (org_kde_kwin_fake_input, version 4: keyboard_key), spoken on the wire
// to the compositor's socket, so that the test needs no Wayland library.
// KWin lets a client use the protocol only where it runs with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 (the test's session does).
//   fake_keyboard TEXT...   each argument typed, then Return
// Digits, letters, '.', '-', '+', ' ' and '\n' (Return) are typed; the
// status is 0 once the compositor has taken every key (a sync's answer).
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int wayland = -1;

// A request: object, opcode, and its arguments already laid out.
bool send_request(uint32_t object, uint16_t opcode, const std::vector<uint32_t>& args)
{
    std::vector<uint32_t> words{object, static_cast<uint32_t>(((8 + 4 * args.size()) << 16) | opcode)};
    words.insert(words.end(), args.begin(), args.end());
    const size_t bytes = words.size() * 4;
    return write(wayland, words.data(), bytes) == static_cast<ssize_t>(bytes);
}

// A string argument: its length with the NUL, then the bytes padded to 4.
void add_string(std::vector<uint32_t>& args, const char* s)
{
    const size_t length = std::strlen(s) + 1;
    args.push_back(static_cast<uint32_t>(length));
    std::vector<uint32_t> padded((length + 3) / 4, 0);
    std::memcpy(padded.data(), s, length);
    args.insert(args.end(), padded.begin(), padded.end());
}

struct event {
    uint32_t object = 0, opcode = 0;
    std::vector<uint32_t> args;
};

bool read_all(void* to, size_t count)
{
    char* p = static_cast<char*>(to);
    while (count > 0) {
        const ssize_t n = read(wayland, p, count);
        if (n <= 0)
            return false;
        p += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

bool next_event(event& e)
{
    uint32_t header[2];
    if (!read_all(header, sizeof header))
        return false;
    e.object = header[0];
    e.opcode = header[1] & 0xffff;
    const size_t size = header[1] >> 16;
    if (size < 8 || size % 4 != 0)
        return false;
    e.args.assign((size - 8) / 4, 0);
    return read_all(e.args.data(), size - 8);
}

std::string string_at(const event& e, size_t word)
{
    if (word >= e.args.size())
        return "";
    const size_t length = e.args[word];
    if (length == 0 || (word + 1) * 4 + length > e.args.size() * 4)
        return "";
    return std::string(reinterpret_cast<const char*>(&e.args[word + 1]), length - 1);
}

// A client's new objects take the ids from 2 up, none skipped.
constexpr uint32_t display_object = 1, registry_object = 2;
uint32_t fake_input_object = 0;
uint32_t next_id = 3;

// Until the compositor has answered a sync: every request before it has
// been handled. Notes the fake input's global on the way.
bool sync(uint32_t* fake_input_name)
{
    const uint32_t callback = next_id++;
    if (!send_request(display_object, 0, {callback}))
        return false;
    for (event e; next_event(e);) {
        if (e.object == callback && e.opcode == 0)
            return true;
        if (e.object == display_object && e.opcode == 0) {
            std::fprintf(stderr, "fake_keyboard: protocol error %u: %s\n", e.args.size() > 1 ? e.args[1] : 0,
                         string_at(e, 2).c_str());
            return false;
        }
        if (fake_input_name != nullptr && e.object == registry_object && e.opcode == 0
            && string_at(e, 1) == "org_kde_kwin_fake_input")
            *fake_input_name = e.args[0];
    }
    return false;
}

// The evdev key codes (linux/input-event-codes.h) of KWin's default US
// keymap, and whether Shift is held for the character.
constexpr uint32_t key_shift = 42, key_enter = 28;
bool key_of(char c, uint32_t& code, bool& shift)
{
    static const char digits[] = "1234567890";
    static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint32_t row_start[] = {16, 30, 44};
    shift = false;
    if (const char* d = std::strchr(digits, c); d != nullptr && c != '\0') {
        code = 2 + static_cast<uint32_t>(d - digits);
        return true;
    }
    char lower = c;
    if (c >= 'A' && c <= 'Z') {
        lower = static_cast<char>(c - 'A' + 'a');
        shift = true;
    }
    for (int r = 0; r < 3; ++r)
        if (const char* at = std::strchr(rows[r], lower); at != nullptr && lower != '\0') {
            code = row_start[r] + static_cast<uint32_t>(at - rows[r]);
            return true;
        }
    switch (c) {
    case '-': code = 12; return true;
    case '+': code = 13; shift = true; return true;
    case '.': code = 52; return true;
    case ' ': code = 57; return true;
    case '\n': code = key_enter; return true;
    default: return false;
    }
}

void pause_ms(long ms)
{
    const timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

bool key(uint32_t code, uint32_t pressed)
{
    return send_request(fake_input_object, 10, {code, pressed});
}

bool type_character(char c)
{
    uint32_t code = 0;
    bool shift = false;
    if (!key_of(c, code, shift)) {
        std::fprintf(stderr, "fake_keyboard: no key for '%c'\n", c);
        return false;
    }
    bool sent = (!shift || key(key_shift, 1)) && key(code, 1) && key(code, 0) && (!shift || key(key_shift, 0));
    pause_ms(30);
    return sent;
}

} // namespace

int main(int argc, char** argv)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (runtime == nullptr || name == nullptr) {
        std::fprintf(stderr, "fake_keyboard: needs XDG_RUNTIME_DIR and WAYLAND_DISPLAY\n");
        return 2;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = name[0] == '/' ? std::string(name) : std::string(runtime) + "/" + name;
    if (path.size() >= sizeof address.sun_path)
        return 2;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    wayland = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (wayland < 0 || connect(wayland, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "fake_keyboard: cannot reach %s\n", path.c_str());
        return 2;
    }
    uint32_t fake_input = 0;
    if (!send_request(display_object, 1, {registry_object}) || !sync(&fake_input))
        return 2;
    if (fake_input == 0) {
        std::fprintf(stderr, "fake_keyboard: the compositor offers no org_kde_kwin_fake_input\n");
        return 3;
    }
    std::vector<uint32_t> bind{fake_input};
    add_string(bind, "org_kde_kwin_fake_input");
    bind.push_back(4);
    fake_input_object = next_id++;
    bind.push_back(fake_input_object);
    std::vector<uint32_t> authenticate;
    add_string(authenticate, "test");
    add_string(authenticate, "types a test's answers");
    if (!send_request(registry_object, 0, bind) || !send_request(fake_input_object, 0, authenticate) || !sync(nullptr))
        return 2;
    for (int i = 1; i < argc; ++i) {
        for (const char* c = argv[i]; *c != '\0'; ++c)
            if (!type_character(*c))
                return 2;
        if (!type_character('\n'))
            return 2;
    }
    return sync(nullptr) ? 0 : 2;
}
