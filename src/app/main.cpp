#include "app/CommandLine.h"
#include "app/FirstStart.h"
#include "app/UnixSignals.h"
#include "ui/OperatorMessages.h"
#include "ui/Recorder.h"
#include "ui/TForm1.h"
#include "ui/ViewerWindowControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <exception>

namespace {

// Errors that escape a handler reach the operator as a message, as every failure should.
class VelmoraApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            velmora::messages::error(activeWindow(), QString::fromUtf8(e.what()));
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    velmora::CatchTerminationSignals();
    velmora::CommandLine cl;
    {
        // --help and --version need no display, and a mistyped option is told before any window.
        QCoreApplication arguments(argc, argv);
        cl = velmora::ParseCommandLine(QCoreApplication::arguments());
    }
    if (!cl.output.isEmpty()) {
        std::fputs(qPrintable(cl.output), stdout);
        return 0;
    }
    if (!cl.error.isEmpty()) {
        std::fprintf(stderr, "velmora: %s\n", qPrintable(cl.error));
        return 2;
    }
    VelmoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // No display name: the platform would append it to every window title ("Velmora viewer — Velmora").
    QApplication::setOrganizationName(QStringLiteral("Orvane"));

    const velmora::FirstStart first = velmora::PrepareFirstStart(cl.dataDir);
    if (!first.error.isEmpty()) std::fprintf(stderr, "velmora: no demo data: %s\n", qPrintable(first.error));

    // A signal during start-up (a warning box may be open) ends the start-up without further
    // questions; the window, once built, saves and quits.
    QPointer<velmora::TForm1> built;
    bool stopDuringStartup = false;
    velmora::OnTerminationSignal(&app, [&built, &stopDuringStartup] {
        if (built) return built->TerminateFromSignal();
        stopDuringStartup = true;
        velmora::messages::stopAsking();
    });
    velmora::TForm1 window(cl.dataDir);
    built = &window;
    if (stopDuringStartup) {
        window.TerminateFromSignal();
        return 0;
    }
    window.show();
    QTimer::singleShot(0, &window, [&window, cl, first] {
        if (!first.demoFolder.isEmpty()) {
            const QString told =
                window.texts()
                    .message(QStringLiteral("DemoMade"),
                             QStringLiteral("This first start put demo pictures in %1. Choose your own "
                                            "folders under Admin > Locations."))
                    .arg(first.demoFolder);
            window.EventLogAppend(told);
            if (!first.note.isEmpty()) window.EventLogAppend(first.note);
            velmora::messages::information(&window, told);
        }
        if (cl.detach || cl.fullscreen)
            if (auto* viewer = window.findChild<velmora::ViewerWindowControl*>())
                viewer->ShowOnEventScreen(cl.fullscreen);
        if (cl.convert)
            if (auto* box = window.findChild<QAbstractButton*>(QStringLiteral("CBAutoConv")))
                box->setChecked(true);
        if (cl.recordSeconds > 0)
            if (auto* recorder = window.findChild<velmora::Recorder*>())
                recorder->recordOnceRunning(cl.recordSeconds);
        if (cl.initiate) window.AnalyzeAndInitiate(nullptr);
        if (cl.start) window.StartProcess(window.findChild<QObject*>(QStringLiteral("StartBtn")));
    });
    return app.exec();
}
