/*
 * A bare top-level window that takes in a widget through dock() and turns key presses and closing
 * into signals, leaving their meaning to the receiver.
 */
#include "ui/ViewerForm.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace velmora {

ViewerForm::ViewerForm(const QString& caption) : QWidget(nullptr) {
    setObjectName(QStringLiteral("ViewerWindow"));
    setWindowTitle(caption);
    // Title bar only: no system menu, no minimise, maximise or close button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void ViewerForm::dock(QWidget* content) {
    layout()->addWidget(content);
    content->show();
}

void ViewerForm::keyPressEvent(QKeyEvent* event) {
    emit keyPressed(event->key());
    QWidget::keyPressEvent(event);
}

void ViewerForm::closeEvent(QCloseEvent* event) {
    emit closing();
    // Direct receivers of closing() have run by now, so the docked widget may already have moved
    // elsewhere.
    event->accept();
}

} // namespace velmora
