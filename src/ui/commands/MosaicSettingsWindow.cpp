#include "ui/commands/MosaicSettingsWindow.h"

#include "ui/TForm1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

// A tool window, as the About window: no minimise or maximise button under any window manager.
FloatingPanelWindow::FloatingPanelWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("MosaicSettingsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void FloatingPanelWindow::closeEvent(QCloseEvent* event) {
    emit closing();
    QWidget::closeEvent(event);
}

MosaicSettingsWindow::MosaicSettingsWindow(TForm1* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("MosaicSettingsCommand"));
    if (auto* button = window->findChild<QPushButton*>(QStringLiteral("MosBtn")))
        connect(button, &QPushButton::clicked, this, &MosaicSettingsWindow::ShowAdmin);
    connect(window, &TForm1::closingSecondaryWindows, this, [this] {
        if (floating_) floating_->close();
    });
    connect(window, &TForm1::languageChanged, this, [this] {
        QWidget* p = panel();
        if (!floating_ || !p) return;
        floating_->setWindowTitle(p->windowTitle());
        // Other words, other widths: the open window follows the panel's new size.
        floating_->setFixedSize(p->sizeHint().expandedTo(p->minimumSizeHint()));
    });
}

QWidget* MosaicSettingsWindow::panel() const {
    return window_->findChild<QWidget*>(QStringLiteral("MosPanel"));
}

void MosaicSettingsWindow::returnPanel() {
    QWidget* p = panel();
    auto* home = window_->findChild<QWidget*>(QStringLiteral("TabInvisible"));
    if (!p || !home || p->parentWidget() == home) return;
    p->setParent(home);
    if (home->layout()) home->layout()->addWidget(p);
    p->show();
}

void MosaicSettingsWindow::CloseEmptyForm() {
    returnPanel();
}

FloatingPanelWindow* MosaicSettingsWindow::ShowAdmin() {
    QWidget* p = panel();
    if (!p) return nullptr;
    returnPanel();
    // The panel's own size, not that of the hidden page it was stretched over.
    const QSize size = p->sizeHint().expandedTo(p->minimumSizeHint());
    if (floating_) {
        floating_->setFixedSize(size);
    } else {
        // Parented to the main window so the controls stay reachable by name while they float.
        floating_ = new FloatingPanelWindow(window_);
        connect(floating_, &FloatingPanelWindow::closing, this, &MosaicSettingsWindow::CloseEmptyForm);
        floating_->setFixedSize(size);
        const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        if (screen) floating_->move(screen->availableGeometry().center() - floating_->rect().center());
    }
    floating_->setWindowTitle(p->windowTitle());
    floating_->layout()->addWidget(p);
    p->show();
    floating_->show();
    floating_->raise();
    floating_->activateWindow();
    return floating_;
}

} // namespace velmora
