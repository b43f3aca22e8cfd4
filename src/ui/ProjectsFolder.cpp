/*
 * Lists the project files of a folder, renames those whose names begin with a dot so that the open
 * dialog shows them, and returns the lines to be logged about it. A project that cannot be renamed
 * stays where it is and gets a line with the reason.
 */
#include "ui/ProjectsFolder.h"

#include "config/LanguageFile.h"
#include "config/ProjectFile.h"
#include "engine/PictureFiles.h"
#include "live/SafeCopy.h"

namespace velmora {

namespace {

bool isProject(const QString& name) {
    return name.endsWith(QLatin1String(ProjectExtension), Qt::CaseInsensitive);
}

// ".party.mpr" -> "party.mpr"; a name of dots alone ("..mpr") -> "Project.mpr".
QString visibleName(const QString& hidden) {
    // Expects a name that passed isProject(). The extension is cut off by length and put back from
    // the name itself, so its spelling survives: ".party.MPR" becomes "party.MPR".
    const qsizetype extension = qsizetype(qstrlen(ProjectExtension));
    QString stem = hidden.chopped(extension);
    while (stem.startsWith(u'.'))
        stem.remove(0, 1);
    // trimmed() only serves the test: a stem of blanks alone is replaced, but blanks around a real
    // name are kept.
    if (stem.trimmed().isEmpty()) stem = QStringLiteral("Project");
    return stem + hidden.right(extension);
}

} // namespace

QStringList ListEveryProject(const QString& folder, const InterfaceTexts& texts) {
    const PictureListing listing = ListFiles(folder, isProject, QString());
    // What ListFiles() itself reports as renamed comes first in the result.
    QStringList lines = listing.renamed;
    for (const QString& name : listing.names) {
        if (!name.startsWith(u'.')) continue;
        const QString from = folder + u'/' + name;
        const QString to = FreeFileName(folder, visibleName(name));
        // Stays empty when no move was tried because FreeFileName() gave no name; the failure line
        // then says "no free name". In the success line the folder and its slash are cut off: with
        // folder "/p", "/p/party.mpr" is told as "party.mpr".
        QString error;
        if (!to.isEmpty() && MoveFileSafely(from, to, &error))
            lines << texts
                         .message(QStringLiteral("ProjectUnhidden"),
                                  QStringLiteral(
                                      "The project %1 was hidden from the open dialog; it is renamed %2"))
                         .arg(name, to.mid(folder.size() + 1));
        else
            lines << texts
                         .message(
                             QStringLiteral("ProjectStaysHidden"),
                             QStringLiteral("The project %1 is hidden from the open dialog and cannot be "
                                            "renamed (%2)"))
                         .arg(name, error.isEmpty() ? QStringLiteral("no free name") : error);
    }
    return lines;
}

} // namespace velmora
