#include "config/ProjectFile.h"

#include "config/IniFile.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {

const char* const Sections[] = {"Settings", "Colours", "Transition", "Cinema",
                                "Others",   "Timers",  "Mosaic",     "Scenario"};

const char* const FolderKeys[] = {"Booth picture path", "Picture path", "Video path",
                                  "Source path",        "Copy path",    "Recording path"};

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

QString ProjectFileName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)) + QLatin1String(ProjectExtension);
}

ProjectNameProblem CheckProjectName(const QString& name) {
    if (name.contains(u'/') || name.contains(u'\\')) return ProjectNameProblem::PathCharacters;
    const QString file = ProjectFileName(name);
    if (name.trimmed().isEmpty() || file.size() == qsizetype(qstrlen(ProjectExtension)))
        return ProjectNameProblem::Empty;
    return ProjectNameProblem::None;
}

bool CopyProjectFile(const QString& settingsFile, const QString& target, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QFile source(settingsFile);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2").arg(native(settingsFile), source.errorString()));
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot read %1: %2").arg(native(settingsFile), source.errorString()));
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return fail(QStringLiteral("Cannot create the folder %1").arg(native(folder)));
    return WriteFileSafely(target, bytes, error);
}

ProjectRead ReadProjectFile(const QString& path, const AppSettings& current) {
    ProjectRead result;
    result.settings = current;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.size() > IniFile::MaxFileSize) {
        result.error = QStringLiteral("the file is too large (%1 MB)").arg(file.size() / (1024 * 1024));
        return result;
    }
    const QByteArray bytes = file.read(IniFile::MaxFileSize);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    const IniFile project = IniFile::fromText(IniFile::decode(bytes));

    // The keys a complete file holds are the ones the writer writes; current values fill the rest,
    // so a file cut short never resets the settings it no longer reaches.
    IniFile expected;
    WriteAppSettings(AppSettings{}, expected);
    IniFile merged;
    WriteAppSettings(current, merged);
    int found = 0;
    for (const char* name : Sections) {
        const QString section = QLatin1String(name);
        const QStringList keys = expected.keys(section);
        int present = 0;
        for (const QString& key : keys) {
            if (!project.hasKey(section, key)) continue;
            merged.writeString(section, key, project.readString(section, key));
            ++present;
        }
        found += present;
        if (present == keys.size())
            result.readSections << section;
        else if (present > 0)
            result.partSections << section;
        else
            result.missingSections << section;
    }
    if (found == 0) {
        result.error = bytes.trimmed().isEmpty() ? QStringLiteral("the file is empty")
                                                 : QStringLiteral("the file holds no settings");
        result.readSections.clear();
        result.partSections.clear();
        result.missingSections.clear();
        return result;
    }
    result.settings = ReadAppSettings(merged, current);
    for (const char* key : FolderKeys) {
        const QString k = QLatin1String(key);
        if (project.hasKey(QStringLiteral("Settings"), k))
            result.folders << ProjectFolder{k, project.readString(QStringLiteral("Settings"), k)};
    }
    result.outcome = result.partSections.isEmpty() && result.missingSections.isEmpty()
                         ? ProjectRead::Outcome::Complete
                         : ProjectRead::Outcome::Partial;
    return result;
}

} // namespace velmora
