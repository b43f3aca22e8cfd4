// A guest server with the real desk on a DATA folder of the caller's, for driving the guest's page
// from a real browser. It listens on a free port of 127.0.0.1 and prints "url URL". Then it takes
// one command a line on stdin and answers on stdout, one line each:
//   state ID              -> "state ID STATE FILE" once the desk's worker is idle
//   approve ID | reject ID -> "approved ID 1|0" | "rejected ID 1|0"
//   land ID COLUMN ROW    -> "landed ID" (the photo lands in a 10 x 10 mosaic; counted from 0)
//   showqueue SECONDS N   -> "showqueue" (N booth photos wait ahead, a show cycle takes SECONDS)
//   moderate 0|1          -> "moderate 0|1"
// Unasked it prints "accepted ID" for each upload the desk takes ("refused-by-desk" for one it does
// not), "refused REASON" for each refusal the operator hears of and "log LINE" for the desk's lines.
// It ends when stdin closes or on SIGTERM.
//
// guest_page_server --photos DIR writes the files the browser sends into DIR and ends.

#include "GuestFixtures.h"
#include "app/UnixSignals.h"
#include "guests/GuestEventLog.h"
#include "guests/GuestPhotoDesk.h"
#include "guests/GuestServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QSocketNotifier>
#include <cstdio>
#include <mutex>
#include <unistd.h>

using namespace velmora;
using namespace velmora::testing;

namespace {

const QByteArray Code = "K7PX3QMR";
constexpr int Cells = 10;
const QSize Cell(64, 48);

std::mutex outMutex;

void Say(const QString& line) {
    std::lock_guard lock(outMutex);
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The real desk, telling the caller which ids it gave out: the page alone hears them otherwise.
struct TellingDesk : GuestDesk {
    GuestPhotoDesk& desk;
    explicit TellingDesk(GuestPhotoDesk& d) : desk(d) {}
    Accepted accept(const GuestUpload& upload) override {
        const Accepted a = desk.accept(upload);
        Say(a.id.isEmpty() ? QStringLiteral("refused-by-desk") : QStringLiteral("accepted ") + a.id);
        return a;
    }
    std::optional<GuestPhotoStatus> status(const QString& id) const override { return desk.status(id); }
    QByteArray whereJpeg(const QString& id) const override { return desk.whereJpeg(id); }
};

QImage Mosaic() {
    QImage mosaic(Cell.width() * Cells, Cell.height() * Cells, QImage::Format_RGB32);
    QPainter p(&mosaic);
    for (int row = 0; row < Cells; ++row)
        for (int column = 0; column < Cells; ++column)
            p.fillRect(QRect(QPoint(column * Cell.width(), row * Cell.height()), Cell),
                       QColor::fromHsv((column * 36 + row * 7) % 360, 160, 220));
    return mosaic;
}

bool WritePhotos(const QString& folder) {
    QDir().mkpath(folder);
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        return !bytes.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // What a phone sends, and a text named like a photo. Uploads that are cut short or refused for
    // their size are never decoded: a JPEG's first bytes and filler will do.
    auto filler = [](qsizetype bytes) { return QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(bytes, 'Z'); };
    return write("photo.jpg", PhoneJpeg(Patches(1200, 900, 3), 6)) &&
           write("clear.png", Png(HalfClear().scaled(800, 400))) && write("long.jpg", filler(12'000'000)) &&
           write("large.jpg", filler(20'000'000)) && write("notes.jpg", "Shopping list: milk, bread\n");
}

QString StateName(GuestRecordState state) {
    return GuestStateText(state).replace(QLatin1Char(' '), QLatin1Char('_'));
}

} // namespace

int main(int argc, char** argv) {
    CatchTerminationSignals();
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addOptions({{"data", "DATA folder", "dir"},
                        {"languages", "language files", "dir"},
                        {"moderate", "0 or 1", "on", "1"},
                        {"max-bytes", "of one picture", "bytes", "16000000"},
                        {"photos", "write the pictures to send into dir and end", "dir"}});
    options.process(app);
    if (options.isSet("photos")) return WritePhotos(options.value("photos")) ? 0 : 1;
    if (!options.isSet("data")) {
        std::fputs("guest_page_server: --data is needed\n", stderr);
        return 2;
    }

    const QString data = options.value("data");
    const QString booth = data + QStringLiteral("/Booth");
    QDir().mkpath(booth);
    GuestPhotoDesk desk(data + QStringLiteral("/Guests"),
                        [](const GuestNote& note) { Say("log " + GuestNoteText(nullptr, note)); });
    desk.setBoothFolder(booth);
    desk.setModerate(options.value("moderate") != QLatin1String("0"));
    TellingDesk telling(desk);

    GuestEventLog events;
    QObject::connect(&events, &GuestEventLog::eventsWaiting, &app, [&events] {
        static const char* const Names[] = {"TooLarge", "TooOften", "NotAPicture",     "Malformed",
                                            "CutShort", "Stalled",  "ConnectionLimit", "AddressLimit",
                                            "Busy",     "NotStored"};
        for (const GuestEvent& e : events.take())
            Say(QStringLiteral("refused %1").arg(QLatin1String(Names[int(e.reason)])));
    });

    GuestServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    config.code = Code;
    config.maxBytes = options.value("max-bytes").toLongLong();
    config.incomingFolder = data + QStringLiteral("/Guests/Incoming");
    if (options.isSet("languages")) {
        config.english = GuestPageTexts::read(options.value("languages"), QStringLiteral("English"));
        config.german = GuestPageTexts::read(options.value("languages"), QStringLiteral("Deutsch"));
    }
    GuestServer server(telling, events);
    if (const auto error = server.start(config)) {
        std::fprintf(stderr, "guest_page_server: %s\n", qPrintable(error->system));
        return 1;
    }

    auto run = [&](const QStringList& words) {
        const QString command = words.value(0), id = words.value(1);
        if (command == QLatin1String("state")) {
            desk.finishWork();
            const std::optional<GuestRecord> r = desk.record(id);
            Say(QStringLiteral("state %1 %2 %3")
                    .arg(id, r ? StateName(r->state) : QStringLiteral("unknown"), r ? r->file : QString()));
        } else if (command == QLatin1String("approve") || command == QLatin1String("reject")) {
            desk.finishWork();
            const bool done = command == QLatin1String("approve") ? desk.approve(id) : desk.reject(id);
            desk.finishWork();
            Say(QStringLiteral("%1d %2 %3").arg(command, id).arg(int(done)));
        } else if (command == QLatin1String("land")) {
            desk.finishWork();
            desk.setMosaicSnapshot(Mosaic(), Cell);
            desk.noteLanded(desk.record(id).value_or(GuestRecord{}).file, words.value(2).toInt(),
                            words.value(3).toInt());
            desk.finishWork();
            Say(QStringLiteral("landed ") + id);
        } else if (command == QLatin1String("showqueue")) {
            QStringList ahead;
            for (int i = 0; i < words.value(2).toInt(); ++i)
                ahead << QStringLiteral("Booth_%1.jpg").arg(i);
            desk.setShowQueue(ahead, words.value(1).toDouble());
            Say(QStringLiteral("showqueue"));
        } else if (command == QLatin1String("moderate")) {
            desk.setModerate(id != QLatin1String("0"));
            Say(QStringLiteral("moderate ") + id);
        } else {
            Say(QStringLiteral("unknown command ") + command);
        }
    };

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty()) run(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        }
    });
    OnTerminationSignal(&app, [&app] { app.quit(); });

    Say(QStringLiteral("url http://127.0.0.1:%1/e/%2").arg(server.port()).arg(QLatin1String(Code)));
    const int code = app.exec();
    server.stop();
    desk.finishWork();
    return code;
}
