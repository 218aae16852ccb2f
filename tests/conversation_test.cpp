// The dialogue as a person has it: each answer typed only once its prompt
// is on the screen. A prompt left in an output buffer, or printed after
// its read, never arrives, and the turn fails after a few seconds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue_runner.h"

namespace {

const char* const program = NIBUNHOU_PROGRAM;

const std::string left = "left number\n";
const std::string right = "right number\n";
const std::string closing = "end, input moji-key and enter-key, wo osite kudasai\n";
const std::string echo = "syuuryou simasu, input key ";

struct conversation_case {
    const char* what;
    std::vector<turn> turns;
    std::string output;
    int status;
};

TEST(Conversation, EveryPromptArrivesBeforeItsAnswerIsNeeded)
{
    const std::string again = "suuji wo nyuuryoku site kudasai\n";
    const conversation_case cases[] = {
        {"converged: the closing prompt from the run flow",
         {{left, "4\n"}, {right, "5\n"}, {closing, "owari\n"}},
         left + right + "kai 4.119828\n" + closing + echo + "owari", 0},
        {"range error: the closing prompt from the solver",
         {{left, "0\n"}, {right, "1\n"}, {closing, "w\n"}},
         left + right + "error ,han-i wo minaosite kudasai \n\n" + closing + echo + "w", 0},
        {"a bound asked for again",
         {{left, "abc\n"}, {again + left, "4\n"}, {right, "5\n"}, {closing, "w\n"}},
         left + again + left + right + "kai 4.119828\n" + closing + echo + "w", 0},
        {"the start of a NaN alone on its line: only that line is dropped",
         {{left, "n\n"}, {again + left, "4\n"}, {right, "5\n"}, {closing, "w\n"}},
         left + again + left + right + "kai 4.119828\n" + closing + echo + "w", 0},
    };
    for (const conversation_case& c : cases) {
        const conversation_result r = converse(program, c.turns);
        EXPECT_EQ(r.failure, "") << c.what;
        EXPECT_EQ(r.output, c.output) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
    }
}

} // namespace
