/*
 * Demo data is made only if neither the argument nor VELMORA_DATA_DIR, even set to nothing, names
 * a folder and no settings file exists; demoFolder is filled only on success.
 */
#include "app/FirstStart.h"

#include "cli/DemoData.h"
#include "platform/Folders.h"

#include <QFileInfo>

namespace velmora {

FirstStart PrepareFirstStart(const QString& dataDirArgument) {
    FirstStart result;
    if (!dataDirArgument.isEmpty() || qEnvironmentVariableIsSet("VELMORA_DATA_DIR")) return result;
    const FolderSet folders = deriveFolders({});
    if (QFileInfo::exists(folders.settingsFile())) return result;
    if (MakeDemoData(folders.dataFolder, {}, &result.error, &result.note))
        result.demoFolder = folders.dataFolder;
    return result;
}

} // namespace velmora
