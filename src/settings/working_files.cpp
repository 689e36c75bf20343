// The open job's working files in this copy's own folder (see
// working_files.h).
#include "settings/working_files.h"

#include "platform/instance_folder.h"
#include "platform/paths.h"
#include "settings/system_settings_dlg.h"

std::string WorkingFolder(const std::string& systemDir) { return InstanceFolder(systemDir); }

std::string WorkingFilePath(const std::string& name)
{
    return JoinPath(WorkingFolder(g_SystemDir), name);
}
