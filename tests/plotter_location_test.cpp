// Where the Windows program finds gnuplot: the choice from what was found,
// tested on every platform; the tests under Wine check the looking.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotter_location.h"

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
    const auto none = [](const std::string&) { return false; };
    const choice nowhere = choose(configured, false, {}, program_files, none);
    EXPECT_EQ(nowhere.message,
              "gnuplot not found (looked on PATH, gnuplot's installation record, C:\\Program Files\\gnuplot\\bin, "
              "C:\\Program Files (x86)\\gnuplot\\bin): no plot; install gnuplot for Windows from gnuplot.info");
    const auto all = [](const std::string&) { return true; };
    const choice expanded = choose(configured, false, {"C:\\100%\\"}, {}, all);
    EXPECT_EQ(expanded.command, "");
    EXPECT_EQ(expanded.message, "gnuplot is at C:\\100%\\bin\\gnuplot.exe, whose name cmd.exe would change (it has "
                                "% or !): no plot; put that folder on PATH");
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
