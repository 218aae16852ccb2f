// Where gnuplot is on Windows: this file looks at the environment, the
// registry and the disk; what is chosen is plotter_location.h's.
#include "plot/plotter_search.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plot/plotter_location.h"

namespace {

static_assert(plotter_location::nothing_there == INVALID_FILE_ATTRIBUTES, "the attributes of no file");
static_assert(plotter_location::folder_attribute == FILE_ATTRIBUTE_DIRECTORY, "a folder's attribute");

bool is_file(const std::string& path)
{
    return plotter_location::is_file_by_attributes(GetFileAttributesA(path.c_str()));
}

std::string current_folder()
{
    char buffer[MAX_PATH + 1];
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

// Whether cmd.exe would find pgnuplot or gnuplot by name.
bool on_search_path()
{
    using namespace plotter_location;
    const std::vector<std::string> folders =
        search_folders(current_folder(), std::getenv("NoDefaultCurrentDirectoryInExePath") == nullptr,
                       std::getenv("PATH"));
    const std::vector<std::string> exts = extensions(std::getenv("PATHEXT"));
    for (const char* name : {"pgnuplot", "gnuplot"})
        for (const std::string& file : search_path_files(folders, exts, name))
            if (is_file(file))
                return true;
    return false;
}

// The folder an installer's uninstall entry records at place, or empty.
std::string recorded_folder(const plotter_location::record_place& place)
{
    using plotter_location::hive;
    using plotter_location::registry_view;
    const HKEY root = place.root == hive::user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const REGSAM view = place.view == registry_view::bits_64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, plotter_location::uninstall_key, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return "";
    char buffer[MAX_PATH + 1];
    DWORD size = sizeof buffer;
    // RRF_RT_REG_SZ: a string value only, and RegGetValue ends it with a NUL.
    const bool read = RegGetValueA(key, nullptr, plotter_location::install_location, RRF_RT_REG_SZ, nullptr, buffer,
                                   &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read ? std::string(buffer) : std::string();
}

} // namespace

const char* plotting_command(const char* configured, bool configured_is_default)
{
    if (!configured_is_default)
        return configured;
    static std::string command;
    const plotter_location::choice chosen =
        plotter_location::choose(configured, on_search_path(), plotter_location::recorded_folders(recorded_folder),
                                 plotter_location::program_files_folders(std::getenv), is_file);
    if (!chosen.message.empty())
        std::fprintf(stderr, "%s\n", chosen.message.c_str());
    command = chosen.command;
    return command.empty() ? nullptr : command.c_str();
}
