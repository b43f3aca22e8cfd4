#include "ui/OperatorMessages.h"

#include <QMessageBox>

namespace velmora::messages {

namespace {

Sink& sink() {
    static Sink s;
    return s;
}

const QString title = QStringLiteral("Velmora");

} // namespace

void setSink(Sink s) {
    sink() = std::move(s);
}

void warning(QWidget* parent, const QString& text) {
    if (sink())
        sink()(Kind::Warning, text);
    else
        QMessageBox::warning(parent, title, text);
}

void information(QWidget* parent, const QString& text) {
    if (sink())
        sink()(Kind::Information, text);
    else
        QMessageBox::information(parent, title, text);
}

void error(QWidget* parent, const QString& text) {
    if (sink())
        sink()(Kind::Error, text);
    else
        QMessageBox::critical(parent, title, text);
}

bool confirm(QWidget* parent, const QString& text) {
    if (sink()) return sink()(Kind::Confirmation, text);
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace velmora::messages
