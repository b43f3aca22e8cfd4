#pragma once
// A booth, a library and a copy folder in a temporary folder, a clock the test moves by hand and
// an intake wired to them, for the booth intake tests.

#include "live/BoothIntake.h"
#include "live/SafeCopy.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace velmora::test {

inline QByteArray JpegOf(int width, int height, QRgb colour) {
    // A busy pattern, so the scan data is most of the file and a cut lands in it.
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uchar(qRed(colour) ^ (x * 7 + y * 13));
            row[3 * x + 1] = uchar(qGreen(colour) ^ (x * y));
            row[3 * x + 2] = uchar(qBlue(colour) ^ (x * 31));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 90);
    return bytes;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Sets a file's modification time the given number of seconds before now.
// Ages count from one whole second, so two files of the same age get the same time however slow
// the run (under the sanitizers the calls lie milliseconds apart).
inline bool Age(const QString& path, int seconds) {
    static const qint64 base = QDateTime::currentSecsSinceEpoch();
    QFile f(path);
    return f.open(QIODevice::ReadWrite) &&
           f.setFileTime(QDateTime::fromSecsSinceEpoch(base - seconds), QFileDevice::FileModificationTime);
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct IntakeFixture {
    QTemporaryDir dir;
    PictureQueue queue;
    qint64 now = 1'000'000;
    QStringList logs;
    std::function<bool(const QString&, const QString&, QString*)> copy = SafeCopyFile;
    std::function<bool(const QString&, const QString&, QString*)> move = MoveFileSafely;
    BoothIntake intake;

    IntakeFixture()
        : intake(
              queue, hooks(), [this] { return now; },
              BoothIntake::FileOps{
                  [this](const QString& from, const QString& to, QString* e) { return copy(from, to, e); },
                  [this](const QString& from, const QString& to, QString* e) { return move(from, to, e); }}) {
        for (const char* sub : {"booth", "library", "copy", "Settings"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
        IntakeSettings& s = intake.settings();
        s.boothFolder = booth();
        s.libraryFolder = library();
        s.copyFolder = dir.filePath("copy");
        s.libraryIndexFile = dir.filePath("Settings/library.dat");
    }

    IntakeHooks hooks() {
        IntakeHooks h;
        h.log = [this](const QString& s) { logs << s; };
        h.text = [](int n) {
            return n == 120   ? QStringLiteral("New booth picture")
                   : n == 121 ? QStringLiteral("copy saved")
                              : QStringLiteral("text %1").arg(n);
        };
        return h;
    }

    QString booth() const { return dir.filePath("booth"); }
    QString library() const { return dir.filePath("library"); }
    QString inBooth(const QString& name) const { return booth() + '/' + name; }
    QString inLibrary(const QString& name) const { return library() + '/' + name; }

    // One full wait: the poll has found a picture; the clock runs past the wait and the timer ticks.
    void waitRound() {
        now += 1000;
        intake.tick();
    }
    // Poll and wait until the picture is taken in or given up; the number of wait rounds.
    int pollAndWait(int maxRounds = 10) {
        intake.poll();
        int rounds = 0;
        while (intake.state() == BoothIntake::Waiting && rounds < maxRounds) {
            waitRound();
            ++rounds;
        }
        return rounds;
    }
    int logsMentioning(const QString& text) const { return int(logs.filter(text).size()); }
};

} // namespace velmora::test
