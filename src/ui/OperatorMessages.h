#pragma once
// Every message box of the program goes through here, so one place decides how the operator is
// told (and tests can listen instead of blocking on a modal box).

#include <QString>
#include <functional>

class QWidget;

namespace velmora::messages {

enum class Kind { Warning, Information, Error, Confirmation, RetryOrQuit, Notice };

// Returns the answer for a confirmation (true: yes) or a retry question (true: retry); ignored for
// the others.
using Sink = std::function<bool(Kind, const QString&)>;
// Replaces the message boxes; an empty sink brings them back.
void setSink(Sink sink);

void warning(QWidget* parent, const QString& text);
void information(QWidget* parent, const QString& text);
void error(QWidget* parent, const QString& text);
bool confirm(QWidget* parent, const QString& text);
// A failure told while the show runs: the box waits beside the window and nothing waits for it.
void notice(QWidget* parent, const QString& text);
// A failure the operator may try again: true for retryCaption, false for quitCaption.
bool retryOrQuit(QWidget* parent, const QString& text, const QString& retryCaption,
                 const QString& quitCaption);

// The program is being ended from outside (SIGTERM): the open boxes close, as if dismissed, and
// from now on every message goes to stderr only and every question is answered no / quit.
void stopAsking();

} // namespace velmora::messages
