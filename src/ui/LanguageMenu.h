#pragma once
// Tools > Languages: one radio entry per language file, and switching to the one chosen.

#include "config/LanguageFile.h"

#include <QObject>
#include <QStringList>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace velmora {

class LanguageMenu : public QObject {
    Q_OBJECT
public:
    LanguageMenu(QMenu* menu, QWidget* dialogParent);

    // Fills the menu from the folder and applies languageName.
    void ListLanguages(const QString& folder, const QString& languageName);
    // Reads and announces the language; false (after the warning) when its file is missing.
    bool ApplyLanguageFile(const QString& path);
    int languageMenuNumber() const { return menuNumber_; }
    const QStringList& languageNames() const { return names_; }

signals:
    void languageApplied(const QString& name, const velmora::InterfaceTexts& texts);

private:
    void SelectLanguage(int entry);

    QMenu* menu_;
    QWidget* dialogParent_;
    QActionGroup* group_;
    QAction* checked_ = nullptr;
    QString folder_;
    QStringList names_;
    int menuNumber_ = 1;
    InterfaceTexts current_;
};

} // namespace velmora
