/*
 * Saves the settings file under a project name and reads such a project back over the current
 * settings. Reading works by comparison: WriteAppSettings fills a scratch IniFile to learn which
 * keys a complete file has, and a second one, filled with the current settings, takes over the
 * values the project holds. ReadAppSettings then turns that merged text into settings. Sections
 * are graded on the way as read, partial or missing, which helps decide the outcome.
 */
#include "config/ProjectFile.h"

#include "config/IniFile.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {

// Sections left out of this list are ignored by both HoldsSettings and ReadProjectFile: a file
// with nothing but [Support] counts as holding no settings.
const char* const Sections[] = {"Settings", "Colours", "Transition", "Cinema",
                                "Others",   "Timers",  "Mosaic",     "Scenario"};

const char* const FolderKeys[] = {"Booth picture path", "Picture path", "Video path",
                                  "Source path",        "Copy path",    "Recording path"};

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

// Does no checking: ".party" has its last dot at 0, so nothing is left before it and the result is
// just ".mpr". CheckProjectName refuses such a name.
QString ProjectFileName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)) + QLatin1String(ProjectExtension);
}

ProjectNameProblem CheckProjectName(const QString& name) {
    if (name.contains(u'/') || name.contains(u'\\')) return ProjectNameProblem::PathCharacters;
    if (name.trimmed().isEmpty()) return ProjectNameProblem::Empty;
    // The file keeps the name's leading dot.
    if (name.startsWith(u'.')) return ProjectNameProblem::Hidden;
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
    // readAll() returns what it got before a failure, so only error() tells a short read from a
    // whole file.
    if (source.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot read %1: %2").arg(native(settingsFile), source.errorString()));
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return fail(QStringLiteral("Cannot create the folder %1").arg(native(folder)));
    return WriteFileSafely(target, bytes, error);
}

bool HoldsSettings(const IniFile& ini) {
    // Only the key names matter here; the default values written with them are never compared.
    IniFile expected;
    WriteAppSettings(AppSettings{}, expected);
    for (const char* name : Sections) {
        const QString section = QLatin1String(name);
        for (const QString& key : expected.keys(section))
            if (ini.hasKey(section, key)) return true;
    }
    return false;
}

ProjectRead ReadProjectFile(const QString& path, const AppSettings& current) {
    ProjectRead result;
    // Set first, with the outcome still Unreadable, so the early returns hand back unchanged
    // settings.
    result.settings = current;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.size() > IniFile::MaxFileSize) {
        result.error = QStringLiteral("the file is ") + IniFile::tooLarge(file.size());
        return result;
    }
    QByteArray bytes = file.read(IniFile::MaxFileSize);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    // Taken before the cut below: a file of just "Show booth=2" loses its only line there, yet is
    // reported as holding no settings, not as empty.
    const bool blank = bytes.trimmed().isEmpty();
    // The settings writer ends every line, so a last line without its end was cut short, perhaps
    // inside its value.
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        // With no line end at all lastIndexOf gives -1, so end is 0 and the whole text becomes the
        // cut line. In "a=1\nb=2" the line end is at 3, end is 4, "b=2" is cut and "a=1\n" stays.
        const qsizetype end = bytes.lastIndexOf('\n') + 1;
        const QString last = IniFile::decode(bytes.mid(end)).trimmed();
        bytes.truncate(end);
        result.cutLine = last;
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
        result.error =
            blank ? QStringLiteral("the file is empty") : QStringLiteral("the file holds no settings");
        result.cutLine.clear();
        result.readSections.clear();
        result.partSections.clear();
        result.missingSections.clear();
        return result;
    }
    result.settings = ReadAppSettings(merged, current);
    // Asks project, not merged, since merged also carries values of the current settings that the
    // file never named.
    for (const char* key : FolderKeys) {
        const QString k = QLatin1String(key);
        if (project.hasKey(QStringLiteral("Settings"), k))
            result.folders << ProjectFolder{k, project.readString(QStringLiteral("Settings"), k)};
    }
    result.outcome =
        result.partSections.isEmpty() && result.missingSections.isEmpty() && result.cutLine.isEmpty()
            ? ProjectRead::Outcome::Complete
            : ProjectRead::Outcome::Partial;
    return result;
}

} // namespace velmora
