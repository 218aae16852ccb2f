// Generated standard inputs, thousands per run from fixed seeds: whatever
// arrives, the program ends by itself with a documented status, prints its
// closing prompt exactly once and echoes at most 99 bytes.
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue_runner.h"
#include "samples.h"

namespace {

const char* const program = NIBUNHOU_PROGRAM;

std::string shown(const std::string& input)
{
    std::string text;
    for (unsigned char c : input.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            text += code;
        }
    }
    return input.size() > 200 ? text + "... (" + std::to_string(input.size()) + " bytes)" : text;
}

void expect_sound(const std::string& input)
{
    const run_result r = run_program(program, input);
    const std::string violation = property_violation(r);
    ASSERT_EQ(violation, "") << "input: \"" << shown(input) << "\"\noutput: \"" << shown(r.output) << "\"";
}

std::string random_bytes(sample_source& s)
{
    std::string input(s.below(120), '\0');
    for (char& c : input)
        c = static_cast<char>(s.below(4) == 0 ? " \n\r\t\0"[s.below(5)] : s.below(256));
    return input;
}

// Pieces of numbers and words in odd orders, with every kind of space.
std::string random_tokens(sample_source& s)
{
    static const std::vector<std::string> pieces = {
        "-", "+", ".", "+.", "-.", "1e", "1e+", "1e-", "e5", "0x", "0x1p", "0x.p1", "infx", "nan(",
        "nan(abc)", "nan()", "inf", "-inf", "INFINITY", "nan", "-nan", "4", "5", "-1e308", "1e308",
        "0", "-0", "3", "10", "1e999", "-1e999", "0x4p0", "4.119828", "4.1198285", "4e0", "5.",
        "abc", "moji", "\xe3\x81\x82", ",", "4,5", "--4", "+-5", "0x1.4p+2", "1e-400",
    };
    static const std::vector<std::string> spaces = {" ", "\n", "\t", "\r\n", "\r", "", "\n\n", "\v", "\f"};
    std::string input;
    for (std::uint64_t n = s.below(10); n > 0; --n) {
        input += pieces[s.below(pieces.size())];
        input += spaces[s.below(spaces.size())];
    }
    if (s.below(3) == 0)
        input += std::string(1 + s.below(200), "9a.-"[s.below(4)]);
    return input;
}

std::string long_digits(sample_source& s)
{
    std::string digits = s.below(2) ? "-" : "";
    digits += s.below(2) ? "0." : "1";
    digits += std::string(1000 + s.below(5000), '0');
    digits += "1";
    return digits + "\n" + (s.below(2) ? "5\n" : "-5\n") + "owari\n";
}

TEST(HostileInput, RandomBytes)
{
    sample_source s{100};
    for (int i = 0; i < 1200; ++i)
        expect_sound(random_bytes(s));
}

TEST(HostileInput, PiecesOfNumbers)
{
    sample_source s{101};
    for (int i = 0; i < 1800; ++i)
        expect_sound(random_tokens(s));
}

TEST(HostileInput, NumbersWithThousandsOfDigits)
{
    sample_source s{102};
    for (int i = 0; i < 40; ++i)
        expect_sound(long_digits(s));
}

TEST(HostileInput, FixedEdges)
{
    const std::string megabyte(1 << 20, 'x');
    const std::string mega_digits(1 << 20, '7');
    const std::vector<std::string> inputs = {
        "", " ", "\n", "\r\n\r\n", " \t\n\v\f\r", std::string(1, '\0'), std::string("4\0" "5\n", 4),
        megabyte, megabyte + "\n4\n5\nw\n", "4\n5\n" + megabyte, "4 5 " + megabyte + "\n",
        mega_digits + "\n5\nw\n", "4\n" + mega_digits, "-", "+.", "1e", "1e+", "0x", "infx", "nan(",
        "4\n" + std::string(10000, '\n') + "5",
    };
    for (const std::string& input : inputs)
        expect_sound(input);
}

// Output errors are ignored; the run still reads its input and ends with
// the status of its outcome. A closed input is an ended input.
TEST(StreamFaults, ClosedOrFullOutputAndClosedInput)
{
    struct fault_case {
        const char* input;
        stream_state in, out;
        int status;
    };
    const fault_case cases[] = {
        {"4\n5\nw\n", stream_state::file, stream_state::closed, 0},
        {"4\ninf\nw\n", stream_state::file, stream_state::closed, 1},
        {"", stream_state::file, stream_state::closed, 2},
        {"x\n4\n5\nw\n", stream_state::file, stream_state::full, 0},
        {"0\n1\nw\n", stream_state::file, stream_state::full, 0},
        {"nan\n5\n", stream_state::file, stream_state::full, 1},
        {"4\n", stream_state::file, stream_state::full, 2},
        {"", stream_state::closed, stream_state::file, 2},
        {"", stream_state::closed, stream_state::closed, 2},
    };
    for (const fault_case& c : cases) {
        run_options options;
        options.input = c.in;
        options.output = c.out;
        const run_result r = run_program(program, c.input, options);
        SCOPED_TRACE(c.input);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, c.status);
        if (c.out == stream_state::file) {
            EXPECT_EQ(r.output,
                      "left number\nnyuuryoku ga owarimasita\n"
                      "end, input moji-key and enter-key, wo osite kudasai\nsyuuryou simasu, input key ");
        }
    }
}

// A number longer than the memory the run may have: the byte that could
// not be held ends the input there, so the run neither crashes nor reads
// on past it (which would take the rest for new bounds).
TEST(StreamFaults, ANumberBeyondMemoryEndsTheInput)
{
#ifdef NIBUNHOU_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit";
#endif
    run_options options;
    options.address_space_limit = std::size_t{64} << 20;
    const std::string digits(std::size_t{96} << 20, '1');
    const char* const ended = "nyuuryoku ga owarimasita\n"
                              "end, input moji-key and enter-key, wo osite kudasai\nsyuuryou simasu, input key ";
    struct memory_case {
        std::string input, output;
    };
    const memory_case cases[] = {
        {digits + "\n4\n5\nw\n", std::string("left number\n") + ended},
        {"4\n" + digits + "\n5\nw\n", std::string("left number\nright number\n") + ended},
    };
    for (const memory_case& c : cases) {
        const run_result r = run_program(program, c.input, options);
        SCOPED_TRACE(shown(c.input));
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.output, c.output);
    }
}

// The plot request holds SIGPIPE off only around its own pipe: with
// standard output a pipe whose reader has gone, the program ends by SIGPIPE
// at its first prompt, as a console program does.
TEST(StreamFaults, OutputToAPipeWithoutReaderEndsBySigpipe)
{
    run_options options;
    options.output = stream_state::broken_pipe;
    const run_result r = run_program(program, "4\n5\nw\n", options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, SIGPIPE) << "exit status " << r.status;
}

// A caller's blocked SIGPIPE stays blocked after the plot: the writes to
// the broken pipe then fail, are ignored, and the run ends with its status.
TEST(StreamFaults, SigpipeBlockedByTheCallerStaysBlocked)
{
    run_options options;
    options.output = stream_state::broken_pipe;
    options.sigpipe_blocked = true;
    const run_result r = run_program(program, "4\n5\nw\n", options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
}

// The checker the generated inputs and the fuzzing rest on: each of these
// runs breaks a property, and the checker must say so.
TEST(PropertyChecker, FindsEveryKnownBadRun)
{
    const std::string bye = "end, input moji-key and enter-key, wo osite kudasai\nsyuuryou simasu, input key ";
    const std::string converged = "left number\nright number\nkai 4.119828\n";
    struct bad_run {
        const char* what;
        std::string output;
        int status;
    };
    const bad_run cases[] = {
        {"no closing prompt", converged, 0},
        {"the closing prompt twice", converged + bye + "w" + bye + "w", 0},
        {"status 0 without the right-bound prompt", "left number\nkai 4.119828\n" + bye + "w", 0},
        {"an echo over 99 bytes", converged + bye + std::string(100, 'a'), 0},
        {"status 3", converged + bye + "w", 3},
        {"status 1 after a root", converged + bye + "w", 1},
        {"no left-bound prompt first", "right number\nkai 4.119828\n" + bye + "w", 0},
    };
    run_result sound;
    sound.output = converged + bye + std::string(99, 'a');
    sound.status = 0;
    ASSERT_EQ(property_violation(sound), "");
    for (const bad_run& c : cases) {
        run_result r;
        r.output = c.output;
        r.status = c.status;
        EXPECT_NE(property_violation(r), "") << c.what;
    }
    run_result killed = sound;
    killed.status = -1;
    killed.signal = SIGSEGV;
    EXPECT_NE(property_violation(killed), "");
    run_result stalled = sound;
    stalled.timed_out = true;
    EXPECT_NE(property_violation(stalled), "");
}

} // namespace
