#pragma once
// The working folders. Paths use "/" and carry no trailing separator.

#include <QString>

namespace velmora {

struct FolderSet {
    QString programFolder;
    QString dataFolder;
    QString tempFolder;
    QString picturesFolder;
    QString documentsFolder;
    QString currentSettingsFile;
    QString projectsFolder;
    QString framesFolder;
    QString masksFolder;
    QString recordingFolder;
    // The six working locations, set from the settings file.
    QString initialFolder; // library
    QString boothFolder;
    QString commercialsFolder;
    QString sourceFolder;
    QString copyFolder;

    QString settingsFolder() const { return dataFolder + QStringLiteral("/Settings"); }
    // The data folder's settings file; currentSettingsFile moves to a project once one is opened.
    QString settingsFile() const { return settingsFolder() + QStringLiteral("/Velmora.ini"); }
    QString libraryIndexFile() const { return settingsFolder() + QStringLiteral("/library.dat"); }
    QString languagesFolder() const;
    // Where the file dialogs start: the Pictures folder, or home while it does not exist (a
    // missing folder would be offered as the file's name).
    QString dialogFolder() const;
};

// Derives every fixed folder. dataDirOverride (the --data-dir flag) wins over $VELMORA_DATA_DIR,
// which wins over the standard data location. Creates the temp folder and the data folder tree.
FolderSet deriveFolders(const QString& dataDirOverride = {});

} // namespace velmora
