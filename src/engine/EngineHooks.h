#pragma once
// How the engine reports to whoever runs it (the window, the command line, a test) without
// knowing any of them. Every hook may be left empty.

#include <QString>

#include <functional>

namespace velmora {

struct EngineHooks {
    std::function<void(const QString&)> log;       // an event-log entry
    std::function<void(const QString&)> status;    // the status line
    std::function<void(const QString&)> warn;      // a warning for the operator
    std::function<void(int value, int maximum)> progress;
    std::function<void()> processEvents;           // between pictures and cells, keeps the UI alive
    std::function<QString(int)> text;              // interface text n (1..350)

    void emitLog(const QString& s) const { if (log) log(s); }
    void emitStatus(const QString& s) const { if (status) status(s); }
    void emitWarning(const QString& s) const { if (warn) warn(s); }
    void emitProgress(int v, int max) const { if (progress) progress(v, max); }
    void pump() const { if (processEvents) processEvents(); }
    QString t(int n) const { return text ? text(n) : QString(); }
};

} // namespace velmora
