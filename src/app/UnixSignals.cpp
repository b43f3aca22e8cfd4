/*
 * Carries a signal into the Qt event loop: the handler writes one byte to a socket pair, and a
 * notifier on the other end reads it and runs ordinary code. A byte written before the notifier
 * exists waits in the socket.
 */
#include "app/UnixSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] auto n = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void CatchTerminationSignals() {
    // A descriptor already set means an earlier call did the work. If no pair can be made, the
    // signals keep their previous action.
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void OnTerminationSignal(QObject* context, std::function<void()> handler) {
    CatchTerminationSignals();
    if (signalPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char byte;
        [[maybe_unused]] auto n = ::read(signalPipe[0], &byte, 1);
        handler();
    });
}

} // namespace velmora
