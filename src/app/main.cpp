#include "app/CommandLine.h"
#include "app/UnixSignals.h"
#include "ui/TForm1.h"
#include "ui/ViewerWindowControl.h"

#include <QApplication>
#include <QMessageBox>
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
            QMessageBox::critical(activeWindow(), QStringLiteral("Velmora"), QString::fromUtf8(e.what()));
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    velmora::CatchTerminationSignals();
    VelmoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // No display name: the platform would append it to every window title ("Velmora viewer — Velmora").
    QApplication::setOrganizationName(QStringLiteral("Orvane"));

    const velmora::CommandLine cl = velmora::ParseCommandLine(QApplication::arguments());
    if (!cl.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(cl.error));
        return 2;
    }

    velmora::TForm1 window(cl.dataDir);
    velmora::CloseOnTerminationSignals(&window);
    window.show();
    QTimer::singleShot(0, &window, [&window, cl] {
        if (cl.detach || cl.fullscreen)
            if (auto* viewer = window.findChild<velmora::ViewerWindowControl*>())
                viewer->ShowOnEventScreen(cl.fullscreen);
        if (cl.initiate) window.AnalyzeAndInitiate(nullptr);
        if (cl.start) window.StartProcess(window.findChild<QObject*>(QStringLiteral("StartBtn")));
    });
    return app.exec();
}
