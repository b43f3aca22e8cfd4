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
        QAction* a = menu_->addAction(LanguageMenuCaption(i + 1, names_.at(i)));
        a->setCheckable(true);
        a->setChecked(names_.at(i) == languageName);
        if (a->isChecked()) checked_ = a;
        group_->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { SelectLanguage(i); });
    }
    // File names may differ from the stored name in letter case and still be the language meant.
    const QString path = FindLanguageFile(folder_, languageName);
    ApplyLanguageFile(path.isEmpty() ? QDir(folder_).filePath(languageName + QStringLiteral(".lan")) : path);
}

bool LanguageMenu::ApplyLanguageFile(const QString& path) {
    std::optional<InterfaceTexts> texts = ReadLanguageFile(path);
    if (!texts) {
        messages::warning(
            dialogParent_,
            QStringLiteral("Warning: language file not found.\r\nSwitching to English (default)"));
        return false;
    }
    current_ = *texts;
    emit languageApplied(QFileInfo(path).completeBaseName(), current_);
    return true;
}

void LanguageMenu::SelectLanguage(int entry) {
    menuNumber_ = entry + 1;
    const QString name = names_.value(entry);
    const QString path = QDir(folder_).filePath(name + QStringLiteral(".lan"));
    if (!name.isEmpty() && QFileInfo::exists(path)) {
        ApplyLanguageFile(path);
        checked_ = group_->actions().at(entry);
        checked_->setChecked(true);
        return;
    }
    if (checked_) checked_->setChecked(true); // the entry that failed does not stay checked
    messages::warning(dialogParent_, current_.text(114) + QLatin1Char('\r') + current_.text(115));
    menuNumber_ = 1;
}

} // namespace velmora
