/*
 * Works out where the program keeps its files and creates the folders it writes to. deriveFolders
 * fills the set from the program's location, the environment and the standard locations; most data
 * paths hang off dataFolder, so that has to be settled first.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace velmora {

namespace {

// cleanPath drops a trailing separator, so callers can append "/Name".
QString standardPath(QStandardPaths::StandardLocation where) {
    return QDir::cleanPath(QStandardPaths::writableLocation(where));
}

} // namespace

QString FolderSet::languagesFolder() const {
    // Build tree and installed tree: beside the program, else ../share/velmora.
    const QString beside = programFolder + QStringLiteral("/Languages");
    if (QDir(beside).exists()) return beside;
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/velmora/Languages"));
}

QString FolderSet::dialogFolder() const {
    return QDir(picturesFolder).exists() ? picturesFolder : QDir::homePath();
}

FolderSet deriveFolders(const QString& dataDirOverride) {
    FolderSet f;
    // applicationDirPath needs the QCoreApplication object to exist already.
    f.programFolder = QDir::cleanPath(QCoreApplication::applicationDirPath());

    const QString temp = qEnvironmentVariable("TEMP");
    // An unset and an empty TEMP are treated alike: both fall back to Qt's temp path.
    f.tempFolder = QDir::cleanPath((temp.isEmpty() ? QDir::tempPath() : temp) + QStringLiteral("/Velmora"));
    QDir().mkpath(f.tempFolder);

    f.picturesFolder = standardPath(QStandardPaths::PicturesLocation);
    f.documentsFolder = standardPath(QStandardPaths::DocumentsLocation);

    QString data = dataDirOverride;
    if (data.isEmpty()) data = qEnvironmentVariable("VELMORA_DATA_DIR");
    if (data.isEmpty())
        data = standardPath(QStandardPaths::GenericDataLocation) + QStringLiteral("/Orvane/Velmora");
    // A relative folder is resolved against the current directory now, so a later change of
    // directory does not move the data.
    f.dataFolder = QDir::cleanPath(QDir(data).absolutePath());

    // settingsFile() is built from dataFolder, so this must follow the line above.
    f.currentSettingsFile = f.settingsFile();
    f.projectsFolder = f.dataFolder + QStringLiteral("/Projects");
    f.framesFolder = f.dataFolder + QStringLiteral("/Frames");
    f.masksFolder = f.dataFolder + QStringLiteral("/Masks");
    f.recordingFolder = f.dataFolder + QStringLiteral("/Recordings");

    // mkpath also creates missing parents, the data folder among them, and accepts folders that
    // already exist.
    for (const QString& dir :
         {f.settingsFolder(), f.projectsFolder, f.framesFolder, f.masksFolder, f.recordingFolder})
        QDir().mkpath(dir);
    return f;
}

} // namespace velmora
