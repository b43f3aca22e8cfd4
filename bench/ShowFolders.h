#pragma once
// The data folder of a benchmark show: the folders the window expects and the settings naming them.

#include "config/IniFile.h"

#include <QDir>
#include <QString>
#include <utility>

namespace velmora::bench {

inline void MakeShowFolders(const QString& root) {
    for (const char* f : {"Sources", "Library", "Booth", "Copy", "Commercials", "Recordings", "Settings"})
        QDir(root).mkpath(QLatin1String(f));
    IniFile ini;
    for (auto [key, folder] : {std::pair{"Source path", "Sources"},
                               {"Picture path", "Library"},
                               {"Booth picture path", "Booth"},
                               {"Video path", "Commercials"},
                               {"Copy path", "Copy"},
                               {"Recording path", "Recordings"}})
        ini.writeString(QStringLiteral("Settings"), QLatin1String(key), root + '/' + QLatin1String(folder));
    ini.save(root + "/Settings/Velmora.ini");
}

} // namespace velmora::bench
