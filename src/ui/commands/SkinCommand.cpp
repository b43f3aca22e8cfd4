/*
 * Lets the user pick a skin and colours three source lists to match. SelectSkin runs the chooser,
 * stores the index in the window's flags, applies the skin and then recolours the lists. The same
 * recolouring runs once after construction, from the event loop, with the index stored by then.
 */
#include "ui/commands/SkinCommand.h"

#include "ui/Skins.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

std::optional<int> skinDialog(QWidget* parent, const QStringList& names, int current) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SelectSkinDlg"));
    dialog.setWindowTitle(QStringLiteral("Select skin"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->addItems(names);
    // A stored index outside the list falls back to the default skin, so a valid row is
    // preselected.
    list->setCurrentRow(current >= 0 && current < names.size() ? current : DefaultSkin);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(260, 240);
    // Accepting with no row selected counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
    return list->currentRow();
}

} // namespace

void ApplySkinToLists(QWidget* root, int skinIndex) {
    const QColor face = SkinButtonFace(skinIndex);
    for (const char* name : {"MultiSource", "MultiVideo", "MultiMask"}) {
        auto* list = root->findChild<QListWidget*>(QLatin1String(name));
        if (!list) continue;
        // Starts from the list's own palette, so its text and selection colours are kept. A list
        // not found under root is skipped.
        QPalette p = list->palette();
        p.setColor(QPalette::Base, face);
        p.setColor(QPalette::Window, face);
        list->setPalette(p);
    }
}

SkinCommand::SkinCommand(TForm1* window) : QObject(window), chooseSkin(skinDialog), window_(window) {
    setObjectName(QStringLiteral("SkinCommand"));
    connect(window->menu().skin, &QAction::triggered, this, &SkinCommand::SelectSkin);
    // The stored look is applied during start-up; the lists follow once it is done.
    QTimer::singleShot(0, this, [this] { ApplySkinToLists(window_, window_->flags().skinIndex); });
}

void SkinCommand::SelectSkin() {
    const std::optional<int> chosen = chooseSkin(window_, SkinNames(), window_->flags().skinIndex);
    // chooseSkin is a replaceable function, so its answer is checked against the names before it
    // is stored; a cancel or an index out of range changes nothing.
    if (!chosen || *chosen < 0 || *chosen >= SkinNames().size()) return;
    window_->flags().skinIndex = *chosen;
    ApplySkin(*chosen);
    ApplySkinToLists(window_, *chosen);
}

} // namespace velmora
