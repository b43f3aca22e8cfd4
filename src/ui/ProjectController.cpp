/*
 * Saves the window's settings as a named project and loads a project back into the window. Saving
 * goes from askName through acceptName() to saveAs(), which writes the settings file and copies it
 * to the project's name. Opening first makes hidden projects visible, then reads the chosen file,
 * applies it and reports what was left out. After either success currentSettingsFile names the
 * project.
 */
#include "ui/ProjectController.h"

#include "config/ProjectFile.h"
#include "ui/OperatorMessages.h"
#include "ui/PlainText.h"
#include "ui/ProjectsFolder.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

namespace velmora {

// Both dialogs are plain function members filled in here, so a replacement takes effect from the
// next call on. The menu actions are connected to the same public methods that other code can
// call.
ProjectController::ProjectController(TForm1* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("ProjectController"));
    askName = [window](const QString& caption, const QString& prompt,
                       const QString& initial) -> std::optional<QString> {
        QInputDialog dialog(window);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(initial);
        // After the setters, because it reaches only the labels that exist at this moment.
        MakeLabelsPlain(&dialog);
        // Cancel gives nullopt, while OK on an empty field gives an empty string;
        // SaveProjectFile() ends silently on the first and acceptName() warns about the second.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    };
    chooseProject = [window](const QString& folder) {
        return QFileDialog::getOpenFileName(window, QStringLiteral("Open file"), folder,
                                            QStringLiteral("Project files (*.mpr)"));
    };
    connect(window->menu().saveProject, &QAction::triggered, this, &ProjectController::SaveProjectFile);
    connect(window->menu().openProject, &QAction::triggered, this, &ProjectController::OpenProject);
}

// The English text is the fallback handed over with the key. It is read as UTF-8, the key as
// Latin-1.
QString ProjectController::message(const char* key, const char* english) const {
    return window_->texts().message(QLatin1String(key), QString::fromUtf8(english));
}

void ProjectController::SaveProjectFile() {
    // Before a language file is applied the numbered texts are empty; the dialog still needs words.
    auto text = [this](int n, const char* english) {
        const QString t = window_->texts().text(n);
        return t.isEmpty() ? QString::fromUtf8(english) : t;
    };
    const auto name = askName(text(174, "Save project"), text(171, "Project name:"), text(170, "MyProject"));
    if (!name || !acceptName(*name)) return;
    saveAs(*name);
}

bool ProjectController::acceptName(const QString& name) {
    // No default case, so a compiler can point out a new ProjectNameProblem that is not handled
    // here. The return after the switch refuses such a value.
    switch (CheckProjectName(name)) {
    case ProjectNameProblem::None:
        return true;
    case ProjectNameProblem::Empty:
        messages::warning(window_, message("ProjectNameEmpty", "Please give the project a name."));
        return false;
    case ProjectNameProblem::PathCharacters:
        messages::warning(window_,
                          message("ProjectNamePath", "A project name cannot contain / or \\: %1").arg(name));
        return false;
    case ProjectNameProblem::Hidden:
        messages::warning(window_,
                          message("ProjectNameDot", "A project name cannot begin with a dot: %1").arg(name));
        return false;
    }
    return false;
}

bool ProjectController::saveAs(const QString& name) {
    FolderSet& folders = window_->folders();
    const QString target = folders.projectsFolder + u'/' + ProjectFileName(name);
    if (QFileInfo::exists(target)) {
        // With both texts empty this is just a line break, which trims to nothing, so the English
        // question with the path is asked instead. Answering no leaves before anything is written.
        const QString question = window_->texts().text(172) + u'\n' + window_->texts().text(173);
        if (!messages::confirm(window_, question.trimmed().isEmpty()
                                            ? QStringLiteral("%1 exists. Replace it?").arg(target)
                                            : question))
            return false;
    }
    QString error;
    // The order matters: the settings file is what gets copied, so it must be up to date first,
    // and when writing it fails the copy is not tried. Either step leaves its reason in error, and
    // currentSettingsFile changes only when both succeeded.
    if (!window_->WriteSettingsFile(&error) || !CopyProjectFile(folders.settingsFile(), target, &error)) {
        messages::error(window_, error + u'\n' + message("ProjectNotSaved", "The project was not saved."));
        return false;
    }
    // The full path, so whoever reads the current settings file later finds this one.
    folders.currentSettingsFile = target;
    return true;
}

void ProjectController::OpenProject() {
    const QString folder = window_->folders().projectsFolder;
    // Before the file dialog, because this renames projects the dialog would not show; each rename
    // or failure becomes a log line.
    for (const QString& line : ListEveryProject(folder, window_->texts()))
        window_->EventLogAppend(line);
    const QString path = chooseProject(folder);
    if (path.isEmpty()) return;
    // The window's present settings go in as the base, so what the file does not supply keeps its
    // current value.
    const ProjectRead read = ReadProjectFile(path, window_->CurrentSettings());
    // Returns before the path or any setting is touched, as the message promises.
    if (read.outcome == ProjectRead::Outcome::Unreadable) {
        // Both values go into one arg() call, which fills the places in a single pass; a path that
        // itself contains "%2" is therefore shown unchanged. The folder message at the end does
        // the same.
        messages::warning(window_, message("ProjectUnreadable",
                                           "The project %1 cannot be opened: %2. No setting was changed.")
                                       .arg(QDir::toNativeSeparators(path), read.error));
        return;
    }
    window_->folders().currentSettingsFile = path;
    window_->ApplySettings(read.settings);

    // The settings are already applied here; this only tells the operator which parts came from
    // the file. Each list adds its line only when it has entries.
    if (read.outcome == ProjectRead::Outcome::Partial) {
        const QString sep = QStringLiteral(", ");
        QString told = message("ProjectPartial", "The project %1 was read only in part.")
                           .arg(QDir::toNativeSeparators(path));
        if (!read.readSections.isEmpty())
            told += u'\n' + message("ProjectSectionsRead", "Applied: %1").arg(read.readSections.join(sep));
        if (!read.partSections.isEmpty())
            told += u'\n' + message("ProjectSectionsPart", "Applied in part, the rest kept as it was: %1")
                                .arg(read.partSections.join(sep));
        if (!read.missingSections.isEmpty())
            told += u'\n' + message("ProjectSectionsMissing", "Not in the file, kept as they were: %1")
                                .arg(read.missingSections.join(sep));
        if (!read.cutLine.isEmpty()) {
            const int shown = 80;
            // A line of 80 characters is shown whole; one of 100 is cut to its first 80 plus an
            // ellipsis, so a damaged file cannot fill the box.
            const QString line =
                read.cutLine.size() > shown ? read.cutLine.left(shown) + u'\u2026' : read.cutLine;
            told += u'\n' +
                    message("ProjectLastLineCut",
                            "The last line has no line end, so it may be cut short; it was not applied: %1")
                        .arg(OneLine(line));
        }
        messages::warning(window_, told);
    }
    // A project from another machine keeps its folders; the log says which ones are not here.
    for (const ProjectFolder& folder : read.folders)
        if (!folder.path.isEmpty() && !QFileInfo(folder.path).isDir())
            window_->EventLogAppend(
                message("ProjectFolderMissing", "Folder of the project not found (%1): %2")
                    .arg(folder.key, QDir::toNativeSeparators(folder.path)));
}

} // namespace velmora
