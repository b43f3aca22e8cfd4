#pragma once
// The Projects menu: "Save project" copies the settings file into the Projects folder under a name
// the operator gives; "Open project" reads a project file into the window.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace velmora {

class TForm1;

class ProjectController : public QObject {
    Q_OBJECT
public:
    explicit ProjectController(TForm1* window);

    void SaveProjectFile();
    void OpenProject();

    // A name the operator may save under; refused names are told to the operator.
    bool acceptName(const QString& name);
    // Saves the window's settings as the project `name` (already accepted), asking before it
    // replaces a project of that name. True when the project file was written.
    bool saveAs(const QString& name);

    // Tests replace the dialogs. askName: caption, prompt, initial value; nullopt on Cancel.
    std::function<std::optional<QString>(const QString&, const QString&, const QString&)> askName;
    // The project file chosen in the Projects folder; empty on Cancel.
    std::function<QString(const QString&)> chooseProject;

private:
    QString message(const char* key, const char* english) const;

    TForm1* window_;
};

} // namespace velmora
