// Where the Windows program finds gnuplot, as plain functions of what was
// found, so that every platform can test where it looks, in which order,
// and what it chooses: the Windows layer (plotter_search_windows.cpp) only
// reads the environment, the registry and the disk.
//
// gnuplot for Windows' installer leaves "add to PATH" unticked, so a
// gnuplot that cmd.exe cannot find is looked for where the installer put
// it: the folder its uninstall entry records, then its default folder
// under Program Files. A name from the registry is data: it is used only
// where it names an existing file called gnuplot.exe by an absolute path
// that cmd.exe passes on unchanged, and it becomes nothing but that one
// quoted program name on the command line.
#ifndef NIBUNHOU_PLOTTER_LOCATION_H
#define NIBUNHOU_PLOTTER_LOCATION_H

#include <cstdint>
#include <string>
#include <vector>

namespace plotter_location {

// The installer's uninstall entry: Inno Setup names the key after the
// installer's AppId with "_is1", under the machine's or the user's
// Uninstall key, and records the folder in InstallLocation (with a
// trailing backslash).
constexpr char uninstall_key[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{AB419AC3-9BC1-4EC5-A75B-4D8870DD651F}_is1";
constexpr char install_location[] = "InstallLocation";
// Below the installed folder, and below a Program Files folder.
constexpr char below_installed[] = "bin\\gnuplot.exe";
constexpr char below_program_files[] = "gnuplot\\bin\\gnuplot.exe";

// Where a record may be, in the order read: the user's hive (an
// installation for one user) before the machine's, each in the 64-bit view
// (the 64-bit installer) before the 32-bit one (a 32-bit installer).
enum class hive { user, machine };
enum class registry_view { bits_64, bits_32 };
struct record_place {
    hive root;
    registry_view view;
};
constexpr record_place record_places[] = {
    {hive::user, registry_view::bits_64},
    {hive::user, registry_view::bits_32},
    {hive::machine, registry_view::bits_64},
    {hive::machine, registry_view::bits_32},
};

// The folders the records name, in that order; read(place) gives the
// record's InstallLocation there, or empty.
template <class ReadRecord>
std::vector<std::string> recorded_folders(ReadRecord read)
{
    std::vector<std::string> folders;
    for (const record_place& place : record_places) {
        const std::string folder = read(place);
        if (!folder.empty())
            folders.push_back(folder);
    }
    return folders;
}

// The installer's default folders: ProgramFiles, then ProgramFiles(x86)
// where it is another folder (a 32-bit program on 64-bit Windows is given
// the x86 one as both). value(name) gives the environment variable, or
// null.
template <class EnvironmentValue>
std::vector<std::string> program_files_folders(EnvironmentValue value)
{
    std::vector<std::string> folders;
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)"}) {
        const char* folder = value(name);
        if (folder != nullptr && *folder != '\0' && (folders.empty() || folders.front() != folder))
            folders.push_back(folder);
    }
    return folders;
}

// What GetFileAttributes says of a path: INVALID_FILE_ATTRIBUTES where
// nothing is there, FILE_ATTRIBUTE_DIRECTORY among them for a folder. Only
// a file is a program: a folder named gnuplot.exe is none.
constexpr std::uint32_t nothing_there = 0xFFFFFFFF;
constexpr std::uint32_t folder_attribute = 0x10;

inline bool is_file_by_attributes(std::uint32_t attributes)
{
    return attributes != nothing_there && (attributes & folder_attribute) == 0;
}

inline bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

inline std::string joined(const std::string& folder, const char* name)
{
    if (folder.empty() || is_separator(folder.back()))
        return folder + name;
    return folder + '\\' + name;
}

// PATH's folders as cmd.exe searches them: the current folder first (unless
// NoDefaultCurrentDirectoryInExePath is set), then each entry, empty ones
// skipped; a quoted entry may hold a ;, and its quotes are taken out.
inline std::vector<std::string> search_folders(const std::string& current, bool current_first, const char* path)
{
    std::vector<std::string> folders;
    if (current_first)
        folders.push_back(current);
    std::string entry;
    bool quoted = false;
    for (const char* p = path != nullptr ? path : "";; ++p) {
        if (*p == '"') {
            quoted = !quoted;
        } else if ((*p == ';' && !quoted) || *p == '\0') {
            if (!entry.empty())
                folders.push_back(entry);
            entry.clear();
            if (*p == '\0')
                break;
        } else {
            entry += *p;
        }
    }
    return folders;
}

// The extensions cmd.exe tries on a name without one, from PATHEXT, or its
// default where PATHEXT is unset or empty.
inline std::vector<std::string> extensions(const char* pathext)
{
    std::vector<std::string> found = search_folders("", false, pathext);
    if (found.empty())
        found = {".COM", ".EXE", ".BAT", ".CMD"};
    return found;
}

// Every file cmd.exe would start for command name, in its order.
inline std::vector<std::string> search_path_files(const std::vector<std::string>& folders,
                                                  const std::vector<std::string>& exts, const char* name)
{
    std::vector<std::string> files;
    for (const std::string& folder : folders)
        for (const std::string& ext : exts)
            files.push_back(joined(folder, (name + ext).c_str()));
    return files;
}

// cmd.exe expands %NAME% everywhere on its command line, and !NAME! where
// delayed expansion is on (a registry setting); a quote would end the
// quoted name early. Every other character of a Windows path, & ^ ( ) and
// blanks included, is passed on unchanged between quotes.
inline bool cmd_passes_unchanged(const std::string& program)
{
    if (program.empty())
        return false;
    for (const char c : program)
        if (c == '%' || c == '!' || c == '"' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

inline bool equal_ignoring_case(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

// An absolute path (a drive's, C:\..., or a share's, \\server\...) whose
// last part is gnuplot.exe.
inline bool names_gnuplot_exe(const std::string& path)
{
    const bool on_drive = path.size() > 3 && path[1] == ':' && is_separator(path[2])
                          && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    const bool on_share = path.size() > 2 && is_separator(path[0]) && is_separator(path[1]);
    std::size_t last = path.size();
    while (last > 0 && !is_separator(path[last - 1]))
        --last;
    return (on_drive || on_share) && equal_ignoring_case(path.substr(last), "gnuplot.exe");
}

// The command line after cmd.exe's /c for a program found by its path: the
// program's name between quotes, and the whole between another pair, which
// cmd.exe takes off (with more than two quotes on the line it removes the
// first and the last one), so that its rule for a quoted first word never
// applies.
inline std::string quoted_command(const std::string& program)
{
    return "\"\"" + program + "\" -persist\"";
}

struct choice {
    std::string command;  // empty: nothing is started
    std::string message;  // the one line for standard error, or empty
};

// The candidates, in order: each recorded folder's bin\gnuplot.exe, then
// each Program Files folder's gnuplot\bin\gnuplot.exe.
inline std::vector<std::string> candidates(const std::vector<std::string>& recorded_folders,
                                           const std::vector<std::string>& program_files)
{
    std::vector<std::string> found;
    for (const std::string& folder : recorded_folders)
        found.push_back(joined(folder, below_installed));
    for (const std::string& folder : program_files)
        found.push_back(joined(folder, below_program_files));
    return found;
}

// What to start: the configured command where a gnuplot (or pgnuplot) is on
// the search path, as cmd.exe finds it; else the first candidate that is a
// file called gnuplot.exe and that cmd.exe can be given; else nothing, with
// a line that says where the program looked, or why it did not start the
// gnuplot it found. is_file(path) looks at the disk.
template <class IsFile>
choice choose(const char* configured, bool on_search_path, const std::vector<std::string>& recorded_folders,
              const std::vector<std::string>& program_files, IsFile is_file)
{
    if (on_search_path)
        return {configured, ""};
    std::string refused;
    for (const std::string& path : candidates(recorded_folders, program_files)) {
        if (!names_gnuplot_exe(path) || !is_file(path))
            continue;
        if (cmd_passes_unchanged(path))
            return {quoted_command(path), ""};
        if (refused.empty())
            refused = path;
    }
    if (!refused.empty())
        return {"", "gnuplot is at " + refused
                        + ", whose name cmd.exe would change (it has % or !): no plot; put that folder on PATH"};
    std::string tried = "PATH, gnuplot's installation record";
    for (const std::string& folder : program_files)
        tried += ", " + joined(folder, "gnuplot\\bin");
    return {"", "gnuplot not found (looked on " + tried
                    + "): no plot; install gnuplot for Windows from gnuplot.info"};
}

} // namespace plotter_location

#endif
