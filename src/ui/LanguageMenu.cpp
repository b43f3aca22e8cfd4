#include "ui/LanguageMenu.h"

#include "ui/OperatorMessages.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace velmora {

LanguageMenu::LanguageMenu(QMenu* menu, QWidget* dialogParent)
    : QObject(menu), menu_(menu), dialogParent_(dialogParent), group_(new QActionGroup(this)) {
    group_->setExclusive(true);
}

void LanguageMenu::ListLanguages(const QString& folder, const QString& languageName) {
    folder_ = folder;
    names_ = ListLanguageNames(folder);
    if (names_.isEmpty()) names_ << QString(); // an empty folder still shows one entry, which finds no file
    menuNumber_ = 1;
    menu_->clear();
    for (int i = 0; i < names_.size(); ++i) {
        // A file's name, shown as it is: "&" would mark a shortcut key.
        QString caption = LanguageMenuCaption(i + 1, names_.at(i));
        QAction* a = menu_->addAction(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
        a->setCheckable(true);
        a->setChecked(names_.at(i) == languageName);
        if (a->isChecked()) checked_ = a;
        group_->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { SelectLanguage(i); });
    }
    // The same lookup as the menu's: letter case may differ, a name with path characters finds nothing.
    QString error;
    if (applyQuietly(FindLanguageFile(folder_, languageName), &error)) return;
    const QString why = error.isEmpty() ? QStringLiteral("language file not found") : error;
    messages::warning(dialogParent_,
                      QStringLiteral("Warning: %1.\r\nSwitching to English (default)").arg(why));
    const QString english = QStringLiteral("English");
    if (languageName.compare(english, Qt::CaseInsensitive) == 0) return; // it was English that failed
    if (applyQuietly(FindLanguageFile(folder_, english), &error)) checkEntry(english);
}

bool LanguageMenu::applyQuietly(const QString& path, QString* error) {
    if (path.isEmpty()) return false;
    std::optional<InterfaceTexts> texts = ReadLanguageFile(path, error);
    if (!texts) return false;
    current_ = *texts;
    emit languageApplied(QFileInfo(path).completeBaseName(), current_);
    return true;
}

void LanguageMenu::checkEntry(const QString& name) {
    const qsizetype entry = names_.indexOf(name);
    if (entry < 0) return;
    checked_ = group_->actions().at(entry);
    checked_->setChecked(true);
}

bool LanguageMenu::ApplyLanguageFile(const QString& path) {
    QString error;
    if (applyQuietly(path, &error)) return true;
    messages::warning(dialogParent_, error.isEmpty() ? QStringLiteral("Warning: language file not found.")
                                                     : QStringLiteral("Warning: %1.").arg(error));
    return false;
}

void LanguageMenu::SelectLanguage(int entry) {
    menuNumber_ = entry + 1;
    const QString path = FindLanguageFile(folder_, names_.value(entry));
    if (!path.isEmpty()) {
        if (ApplyLanguageFile(path)) {
            checked_ = group_->actions().at(entry);
            checked_->setChecked(true);
        } else if (checked_) {
            checked_->setChecked(true); // a damaged file changes nothing, the old entry included
        }
        return;
    }
    if (checked_) checked_->setChecked(true); // the entry that failed does not stay checked
    messages::warning(dialogParent_, current_.text(114) + QLatin1Char('\r') + current_.text(115));
    menuNumber_ = 1;
}

} // namespace velmora
