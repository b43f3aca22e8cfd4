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

    // Fills the menu from the folder and applies languageName; when that language cannot be
    // used (missing, damaged, a name that would leave the folder) it warns and applies English.
    void ListLanguages(const QString& folder, const QString& languageName);
    // Reads and announces the language; false, keeping the current texts, when the file is
    // missing or holds no numbered text, after a warning with the reason.
    bool ApplyLanguageFile(const QString& path);
    int languageMenuNumber() const { return menuNumber_; }
    const QStringList& languageNames() const { return names_; }

signals:
    void languageApplied(const QString& name, const velmora::InterfaceTexts& texts);

private:
    void SelectLanguage(int entry);
    // Applies the file without a word; false with the reason (empty for no file at all).
    bool applyQuietly(const QString& path, QString* error);
    void checkEntry(const QString& name);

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
