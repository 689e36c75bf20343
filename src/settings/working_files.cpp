// The open job's working files in this copy's own folder (see
// working_files.h).
#include "settings/working_files.h"

#include "platform/instance_folder.h"
#include "platform/paths.h"
#include "settings/system_settings_dlg.h"

#include <unistd.h>

#include <filesystem>

std::string WorkingFolder(const std::string& systemDir) { return InstanceFolder(systemDir); }

std::string WorkingFilePath(const std::string& name)
{
    return JoinPath(WorkingFolder(g_SystemDir), name);
}

std::string ResumeProjectName(const std::string& systemDir)
{
    const std::string folder = WorkingFolder(systemDir);
    const std::string name = std::filesystem::path(folder).parent_path().filename().string();
    const std::size_t dot = name.find('.');
    // Without a working folder of its own the copy tells its resume
    // project apart by its process number.
    if (folder == systemDir || dot == std::string::npos)
        return "temp." + std::to_string(::getpid()) + ".prj";
    return "temp." + name.substr(dot + 1) + ".prj";
}
