// Where the Windows program finds gnuplot: the choice from what was found,
// tested on every platform; the tests under Wine check the looking.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plot/plotter_location.h"

namespace {

using namespace plotter_location;

constexpr char configured[] = "pgnuplot -persist 2>nul & if errorlevel 9009 gnuplot -persist";
const std::vector<std::string> program_files = {"C:\\Program Files", "C:\\Program Files (x86)"};

TEST(PlotterLocation, TheChoiceFromWhatWasFound)
{
    struct row {
        const char* what;
        bool on_path;
        std::vector<std::string> recorded;
        std::set<std::string> files;
        std::string command;  // empty: nothing started
    };
    const std::string odd = "D:\\my tools & (plots) ^x\\";
    const row rows[] = {
        {"on PATH: the configured command, whatever else is there", true, {odd},
         {odd + "bin\\gnuplot.exe", "C:\\Program Files\\gnuplot\\bin\\gnuplot.exe"}, configured},
        {"recorded, in a folder with blanks, & ( ) ^", false, {odd},
         {odd + "bin\\gnuplot.exe", "C:\\Program Files\\gnuplot\\bin\\gnuplot.exe"},
         "\"\"D:\\my tools & (plots) ^x\\bin\\gnuplot.exe\" -persist\""},
        {"recorded without the trailing backslash", false, {"E:\\gp"}, {"E:\\gp\\bin\\gnuplot.exe"},
         "\"\"E:\\gp\\bin\\gnuplot.exe\" -persist\""},
        {"recorded, but no file there: Program Files", false, {odd},
         {"C:\\Program Files\\gnuplot\\bin\\gnuplot.exe"},
         "\"\"C:\\Program Files\\gnuplot\\bin\\gnuplot.exe\" -persist\""},
        {"only the 32-bit Program Files", false, {}, {"C:\\Program Files (x86)\\gnuplot\\bin\\gnuplot.exe"},
         "\"\"C:\\Program Files (x86)\\gnuplot\\bin\\gnuplot.exe\" -persist\""},
        {"a relative record is no path of a file", false, {"gp\\"}, {"gp\\bin\\gnuplot.exe"}, ""},
        {"a record on a share", false, {"\\\\server\\gp\\"}, {"\\\\server\\gp\\bin\\gnuplot.exe"},
         "\"\"\\\\server\\gp\\bin\\gnuplot.exe\" -persist\""},
        {"a record that cmd.exe would expand is passed over", false, {"C:\\%OS%\\", "E:\\gp\\"},
         {"C:\\%OS%\\bin\\gnuplot.exe", "E:\\gp\\bin\\gnuplot.exe"}, "\"\"E:\\gp\\bin\\gnuplot.exe\" -persist\""},
        {"nothing anywhere", false, {}, {}, ""},
    };
    for (const row& r : rows) {
        std::vector<std::string> asked;
        const auto is_file = [&](const std::string& path) {
            asked.push_back(path);
            return r.files.count(path) > 0;
        };
        const choice c = choose(configured, r.on_path, r.recorded, program_files, is_file);
        EXPECT_EQ(c.command, r.command) << r.what;
        EXPECT_EQ(c.message.empty(), !r.command.empty()) << r.what << ": " << c.message;
        for (const std::string& path : asked)
            EXPECT_TRUE(names_gnuplot_exe(path)) << r.what << ": looked at " << path;
    }
}

TEST(PlotterLocation, TheLineSaysWhereItLookedOrWhyNot)
{
    struct row {
        std::vector<std::string> recorded, program_files;
        bool files_everywhere;
        std::string message;
    };
    const std::string refused = ", whose name cmd.exe would change (it has % or !): no plot; put that folder on PATH";
    const row rows[] = {
        {{}, program_files, false,
         "gnuplot not found (looked on PATH, gnuplot's installation record, C:\\Program Files\\gnuplot\\bin, "
         "C:\\Program Files (x86)\\gnuplot\\bin): no plot; install gnuplot for Windows from gnuplot.info"},
        {{}, {"C:\\Program Files"}, false,
         "gnuplot not found (looked on PATH, gnuplot's installation record, C:\\Program Files\\gnuplot\\bin): no "
         "plot; install gnuplot for Windows from gnuplot.info"},
        {{"C:\\100%\\"}, {}, true, "gnuplot is at C:\\100%\\bin\\gnuplot.exe" + refused},
        // The first refused is named, the one that would have been run.
        {{"C:\\100%\\", "D:\\a!b\\"}, program_files, false, "gnuplot is at C:\\100%\\bin\\gnuplot.exe" + refused},
        {{"C:\\100%\\"}, {"C:\\%x%"}, false, "gnuplot is at C:\\100%\\bin\\gnuplot.exe" + refused},
    };
    for (const row& r : rows) {
        // Where not everywhere, a file at every refused candidate.
        const auto is_file = [&](const std::string& path) {
            return r.files_everywhere || path.find_first_of("%!") != std::string::npos;
        };
        const choice c = choose(configured, false, r.recorded, r.program_files, is_file);
        EXPECT_EQ(c.command, "") << r.message;
        EXPECT_EQ(c.message, r.message);
    }
}

// The search as the Windows layer makes it, from a scripted registry,
// environment and disk: the records in their order, the Program Files
// folders, and GetFileAttributes' answers.
TEST(PlotterLocation, TheRecordsAndFoldersSearched)
{
    using place_folders = std::map<std::pair<hive, registry_view>, std::string>;
    using environment = std::map<std::string, std::string>;
    using disk = std::map<std::string, std::uint32_t>;  // attributes; absent: nothing there
    constexpr std::uint32_t plain_file = 0x80, archived_file = 0x20, read_only_folder = 0x10 | 0x01;
    const auto user_64 = std::make_pair(hive::user, registry_view::bits_64);
    const auto user_32 = std::make_pair(hive::user, registry_view::bits_32);
    const auto machine_64 = std::make_pair(hive::machine, registry_view::bits_64);
    const auto machine_32 = std::make_pair(hive::machine, registry_view::bits_32);
    const environment both = {{"ProgramFiles", "C:\\Program Files"}, {"ProgramFiles(x86)", "C:\\Program Files (x86)"}};
    const std::string in_64 = "C:\\Program Files\\gnuplot\\bin\\gnuplot.exe";
    const std::string in_x86 = "C:\\Program Files (x86)\\gnuplot\\bin\\gnuplot.exe";
    const auto run = [](const std::string& program) { return "\"\"" + program + "\" -persist\""; };
    struct row {
        const char* what;
        place_folders records;
        environment variables;
        disk files;
        std::string command;  // empty: nothing started
    };
    const row rows[] = {
        {"an installation for one user, 64-bit", {{user_64, "E:\\u64\\"}}, both,
         {{"E:\\u64\\bin\\gnuplot.exe", plain_file}}, run("E:\\u64\\bin\\gnuplot.exe")},
        {"an installation for one user, 32-bit", {{user_32, "E:\\u32\\"}}, both,
         {{"E:\\u32\\bin\\gnuplot.exe", archived_file}}, run("E:\\u32\\bin\\gnuplot.exe")},
        {"the machine's, 64-bit", {{machine_64, "E:\\m64\\"}}, both, {{"E:\\m64\\bin\\gnuplot.exe", plain_file}},
         run("E:\\m64\\bin\\gnuplot.exe")},
        {"the machine's, 32-bit", {{machine_32, "E:\\m32\\"}}, both, {{"E:\\m32\\bin\\gnuplot.exe", plain_file}},
         run("E:\\m32\\bin\\gnuplot.exe")},
        {"the user's 32-bit view before the machine's 64-bit one",
         {{user_32, "E:\\u32\\"}, {machine_64, "E:\\m64\\"}}, both,
         {{"E:\\u32\\bin\\gnuplot.exe", plain_file}, {"E:\\m64\\bin\\gnuplot.exe", plain_file}},
         run("E:\\u32\\bin\\gnuplot.exe")},
        {"each hive's 64-bit view before its 32-bit one",
         {{user_32, "E:\\u32\\"}, {user_64, "E:\\u64\\"}, {machine_32, "E:\\m32\\"}}, both,
         {{"E:\\u32\\bin\\gnuplot.exe", plain_file}, {"E:\\u64\\bin\\gnuplot.exe", plain_file},
          {"E:\\m32\\bin\\gnuplot.exe", plain_file}},
         run("E:\\u64\\bin\\gnuplot.exe")},
        {"the machine's 64-bit view before its 32-bit one", {{machine_32, "E:\\m32\\"}, {machine_64, "E:\\m64\\"}},
         both, {{"E:\\m32\\bin\\gnuplot.exe", plain_file}, {"E:\\m64\\bin\\gnuplot.exe", plain_file}},
         run("E:\\m64\\bin\\gnuplot.exe")},
        {"a record before Program Files", {{machine_32, "E:\\m32\\"}}, both,
         {{"E:\\m32\\bin\\gnuplot.exe", plain_file}, {in_64, plain_file}}, run("E:\\m32\\bin\\gnuplot.exe")},
        {"a folder called gnuplot.exe is no program", {{user_64, "E:\\u64\\"}}, both,
         {{"E:\\u64\\bin\\gnuplot.exe", read_only_folder}, {in_x86, plain_file}}, run(in_x86)},
        {"only folders called gnuplot.exe", {{machine_64, "E:\\m64\\"}}, both,
         {{"E:\\m64\\bin\\gnuplot.exe", 0x10}, {in_64, 0x10}, {in_x86, 0x10 | 0x20}}, ""},
        {"Program Files before Program Files (x86)", {}, both, {{in_64, plain_file}, {in_x86, plain_file}}, run(in_64)},
        {"only in Program Files (x86)", {}, both, {{in_x86, plain_file}}, run(in_x86)},
        {"ProgramFiles(x86) alone set", {}, {{"ProgramFiles(x86)", "C:\\Program Files (x86)"}}, {{in_x86, plain_file}},
         run(in_x86)},
        {"neither variable set, or empty", {}, {{"ProgramFiles", ""}}, {{in_64, plain_file}}, ""},
    };
    for (const row& r : rows) {
        const auto read_record = [&](const record_place& place) {
            const auto found = r.records.find(std::make_pair(place.root, place.view));
            return found != r.records.end() ? found->second : std::string();
        };
        const auto variable = [&](const char* name) -> const char* {
            const auto found = r.variables.find(name);
            return found != r.variables.end() ? found->second.c_str() : nullptr;
        };
        const auto is_file = [&](const std::string& path) {
            const auto found = r.files.find(path);
            return is_file_by_attributes(found != r.files.end() ? found->second : nothing_there);
        };
        const choice c = choose(configured, false, recorded_folders(read_record), program_files_folders(variable), is_file);
        EXPECT_EQ(c.command, r.command) << r.what;
        EXPECT_EQ(c.message.empty(), !r.command.empty()) << r.what << ": " << c.message;
    }
}

// ProgramFiles(x86) is listed where it is another folder than ProgramFiles:
// once in the line that says where the program looked.
TEST(PlotterLocation, TheProgramFilesFoldersFromTheEnvironment)
{
    using environment = std::map<std::string, std::string>;
    const std::pair<environment, std::vector<std::string>> rows[] = {
        {{{"ProgramFiles", "C:\\PF"}, {"ProgramFiles(x86)", "C:\\PF86"}}, {"C:\\PF", "C:\\PF86"}},
        {{{"ProgramFiles", "C:\\PF86"}, {"ProgramFiles(x86)", "C:\\PF86"}}, {"C:\\PF86"}},
        {{{"ProgramFiles", ""}, {"ProgramFiles(x86)", "C:\\PF86"}}, {"C:\\PF86"}},
        {{{"ProgramFiles", "C:\\PF"}}, {"C:\\PF"}},
        {{}, {}},
    };
    for (const auto& r : rows) {
        const auto variable = [&](const char* name) -> const char* {
            const auto found = r.first.find(name);
            return found != r.first.end() ? found->second.c_str() : nullptr;
        };
        EXPECT_EQ(program_files_folders(variable), r.second) << r.second.size() << " folders";
    }
}

// GetFileAttributes' answer: only a file, of whatever other attributes, is
// a program.
TEST(PlotterLocation, OnlyAFileIsAProgram)
{
    for (const std::uint32_t file : {0x01u, 0x02u, 0x04u, 0x20u, 0x80u, 0x400u, 0x800u, 0x2000u})
        EXPECT_TRUE(is_file_by_attributes(file)) << std::hex << file;
    for (const std::uint32_t not_a_file : {nothing_there, 0x10u, 0x10u | 0x01u, 0x10u | 0x400u, 0x10u | 0x20u})
        EXPECT_FALSE(is_file_by_attributes(not_a_file)) << std::hex << not_a_file;
}

TEST(PlotterLocation, WhatCmdPassesOnAndWhatIsGnuplot)
{
    for (const char* name : {"C:\\a b\\gnuplot.exe", "C:\\a&b^c(d)e;f,g=h\\gnuplot.exe", "C:\\\xe9t\xe9\\gnuplot.exe"})
        EXPECT_TRUE(cmd_passes_unchanged(name)) << name;
    for (const char* name : {"", "C:\\%PATH%\\gnuplot.exe", "C:\\a!b!\\gnuplot.exe", "C:\\a\"b\\gnuplot.exe",
                             "C:\\a\nb\\gnuplot.exe"})
        EXPECT_FALSE(cmd_passes_unchanged(name)) << name;
    for (const char* path : {"C:\\gp\\bin\\gnuplot.exe", "c:/gp/GNUPLOT.EXE", "\\\\s\\gp\\gnuplot.exe"})
        EXPECT_TRUE(names_gnuplot_exe(path)) << path;
    for (const char* path : {"gnuplot.exe", "C:gnuplot.exe", "C:\\gp\\bin\\gnuplot.exe.bat", "C:\\gp\\bin\\xgnuplot.exe",
                             "C:\\gp\\bin\\", "\\gp\\gnuplot.exe", "1:\\gnuplot.exe"})
        EXPECT_FALSE(names_gnuplot_exe(path)) << path;
}

TEST(PlotterLocation, TheSearchPathAsCmdSearchesIt)
{
    EXPECT_EQ(search_folders("C:\\here", true, "C:\\a;;\"C:\\b;c\";D:\\d\\"),
              (std::vector<std::string>{"C:\\here", "C:\\a", "C:\\b;c", "D:\\d\\"}))
        << "a quoted entry holds its ;";
    EXPECT_EQ(search_folders("C:\\here", false, nullptr), std::vector<std::string>{});
    EXPECT_EQ(extensions(nullptr), (std::vector<std::string>{".COM", ".EXE", ".BAT", ".CMD"}));
    EXPECT_EQ(extensions(""), (std::vector<std::string>{".COM", ".EXE", ".BAT", ".CMD"}));
    EXPECT_EQ(extensions(".EXE;.PY"), (std::vector<std::string>{".EXE", ".PY"}));
    EXPECT_EQ(search_path_files({"C:\\here", "D:\\d\\"}, {".COM", ".EXE"}, "gnuplot"),
              (std::vector<std::string>{"C:\\here\\gnuplot.COM", "C:\\here\\gnuplot.EXE", "D:\\d\\gnuplot.COM",
                                        "D:\\d\\gnuplot.EXE"}));
}

} // namespace
