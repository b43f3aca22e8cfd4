/*
 * Each message takes the first way open to it: stderr once stopAsking() was called, else the
 * installed sink, else a Qt message box. The two switches behind that choice are process-wide
 * statics, reached through sink() and stopped(). The box functions block in the box's own event
 * loop until it is closed, except notice(), which shows its box and returns.
 */
#include "ui/OperatorMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace velmora::messages {

namespace {

// A static inside the function is made on the first call, so a sink can be set at any time, even
// while other files' globals are still being initialised.
Sink& sink() {
    static Sink s;
    return s;
}

// Goes from false to true once, in stopAsking(); nothing sets it back.
bool& stopped() {
    static bool s = false;
    return s;
}

const QString title = QStringLiteral("Velmora");

// Nobody is there to answer any more: the text still reaches the output.
bool toStderr(const QString& text) {
    // The false returned below is what confirm() and retryOrQuit() pass on as their answer: no, or
    // quit.
    std::fprintf(stderr, "velmora: %s\n", qPrintable(text));
    return false;
}

// Not the static helpers: they guess the format, and a text names files.
QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void setSink(Sink s) {
    // An empty std::function tests as false, which is how the message functions come back to the
    // boxes.
    sink() = std::move(s);
}

void warning(QWidget* parent, const QString& text) {
    // Tested before the sink, so after stopAsking() an installed sink hears nothing more. The
    // other functions keep the same order.
    if (stopped())
        toStderr(text);
    else if (sink())
        sink()(Kind::Warning, text);
    else
        show(parent, QMessageBox::Warning, text);
}

void information(QWidget* parent, const QString& text) {
    if (stopped())
        toStderr(text);
    else if (sink())
        sink()(Kind::Information, text);
    else
        show(parent, QMessageBox::Information, text);
}

void error(QWidget* parent, const QString& text) {
    if (stopped())
        toStderr(text);
    else if (sink())
        sink()(Kind::Error, text);
    else
        show(parent, QMessageBox::Critical, text);
}

void notice(QWidget* parent, const QString& text) {
    if (stopped()) {
        toStderr(text);
        return;
    }
    if (sink()) {
        sink()(Kind::Notice, text);
        return;
    }
    // On the heap because it outlives this call; WA_DeleteOnClose frees it when it is closed, and
    // the parent does if it goes first.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("NoticeBox"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool confirm(QWidget* parent, const QString& text) {
    if (stopped()) return toStderr(text);
    if (sink()) return sink()(Kind::Confirmation, text);
    // Only an explicit Yes counts: Escape or closing the box yields No, hence false.
    return show(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool retryOrQuit(QWidget* parent, const QString& text, const QString& retryCaption,
                 const QString& quitCaption) {
    if (stopped()) return toStderr(text);
    if (sink()) return sink()(Kind::RetryOrQuit, text);
    // No standard buttons, as both captions come from the caller. Such buttons have no standard
    // code, so the answer is found by comparing clickedButton() with the retry button while the
    // box still exists.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* retry = box.addButton(retryCaption, QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(quitCaption, QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    // Escape and the window's close button count as quit.
    box.setEscapeButton(quit);
    box.exec();
    return box.clickedButton() == retry;
}

void stopAsking() {
    // Set before the dialogs are rejected, so that code resuming after its box closes cannot open
    // another one.
    stopped() = true;
    // One pass: a dialog that is shut returns from its own event loop once control gets back there.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
}

} // namespace velmora::messages
