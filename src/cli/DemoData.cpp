/*
 * Fills a folder with everything a demonstration needs: source pictures, commercials, a video,
 * library tiles and a settings file pointing at them. MakeDemoData checks the options, creates the
 * folders and renders the pictures, and writes the settings file as its last step. That file
 * therefore marks a finished set: when it exists, the next call returns at once. After an
 * interrupted run the pictures already in place are kept and the missing ones made, since
 * writeImageOnce gives a picture its final name only once it is complete.
 */
#include "cli/DemoData.h"

#include "cli/DemoPictures.h"
#include "cli/DemoTiles.h"
#include "cli/DemoVideo.h"
#include "config/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentMap>
#include <functional>
#include <numeric>
#include <unistd.h>
#include <vector>

namespace velmora {

namespace {

const QString SettingsSection = QStringLiteral("Settings");

// Callers may pass no error string, so messages go through here instead of being assigned
// directly.
void fail(QString* error, const QString& message) {
    if (error) *error = message;
}

// Renders only when the file is missing, writes beside it under a temporary name and renames it
// into place, so a file at its final name is always whole.
bool writeImageOnce(const QString& path, const std::function<QImage()>& render, const char* format,
                    int quality, QString* error) {
    // Only the name counts: a picture made earlier with another size or quality is kept, and
    // render is not called.
    if (QFileInfo::exists(path)) return true;
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part); // left by an interrupted run
    const QImage image = render();
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(error, QStringLiteral("cannot write %1: %2").arg(part, file.errorString()));
        return false;
    }
    // The format is given explicitly because the temporary name ends in .part and tells nothing
    // about the type.
    QImageWriter writer(&file, format);
    writer.setQuality(quality);
    bool ok = writer.write(image);
    QString why = writer.errorString();
    // flush hands Qt's buffer to the system and fsync waits for the disk. Renaming without them
    // could leave a file under its final name with missing contents after a power failure.
    if (ok && (!file.flush() || ::fsync(file.handle()) != 0)) {
        ok = false;
        why = file.errorString();
    }
    file.close();
    // QFile::rename does not overwrite, so a file that has appeared under the final name in the
    // meantime makes this fail.
    if (ok && !QFile::rename(part, path)) {
        ok = false;
        why = QStringLiteral("cannot rename into place");
    }
    if (!ok) {
        QFile::remove(part);
        fail(error, QStringLiteral("cannot write %1: %2").arg(path, why));
    }
    return ok;
}

bool canDrawText() {
    // Text needs a GUI application (for the font database) and at least one font.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           !QFontDatabase::families().isEmpty();
}

// Runs before any folder is created, so refused options leave nothing behind on disk.
bool validOptions(const DemoOptions& o, QString* error) {
    const auto fits = [](QSize s) {
        return s.width() >= 16 && s.height() >= 16 && s.width() <= 8000 && s.height() <= 8000;
    };
    if (o.tileCount < 1 || o.tileCount > 5000) {
        fail(error, QStringLiteral("tile count must be 1 to 5000, not %1").arg(o.tileCount));
        return false;
    }
    if (!fits(o.tileSize) || !fits(o.sourceSize) || !fits(o.commercialSize) || !fits(o.videoSize)) {
        fail(error, QStringLiteral("picture sizes must be 16 to 8000 pixels a side"));
        return false;
    }
    if (o.videoSeconds < 1 || o.videoSeconds > 600) {
        fail(error, QStringLiteral("the video must last 1 to 600 seconds, not %1").arg(o.videoSeconds));
        return false;
    }
    return true;
}

bool makeTiles(const QString& folder, const DemoOptions& o, QString* error) {
    std::vector<int> indices(o.tileCount);
    std::iota(indices.begin(), indices.end(), 0);
    // Each call has its own message, empty on success, and its own file name, so parallel calls
    // share no data they write to. The captured references stay valid because blockingMapped waits
    // for every tile.
    const auto one = [&](int index) {
        QString why;
        writeImageOnce(
            folder + QLatin1Char('/') + DemoTileName(index), [&] { return MakeDemoTile(index, o.tileSize); },
            "jpg", o.jpegQuality, &why);
        return why;
    };
    QStringList failures;
    if (o.parallel)
        failures = QtConcurrent::blockingMapped<QStringList>(indices, one);
    else
        for (int index : indices)
            failures << one(index);
    // One failed tile does not stop the others. The results come in index order in both modes, so
    // the reported failure is that of the lowest index.
    for (const QString& why : failures)
        if (!why.isEmpty()) {
            fail(error, why);
            return false;
        }
    return true;
}

bool writeSettings(const QString& root, QString* error) {
    IniFile ini;
    const struct {
        const char* key;
        const char* folder;
    } paths[] = {{"Source path", "Sources"},      {"Picture path", "Library"},
                 {"Booth picture path", "Booth"}, {"Video path", "Commercials"},
                 {"Copy path", "Copy"},           {"Recording path", "Recordings"}};
    // The folder names repeat those of DemoFolders(), and root is absolute, so the stored paths do
    // not depend on the working directory.
    for (const auto& p : paths)
        ini.writeString(SettingsSection, QString::fromLatin1(p.key),
                        root + QLatin1Char('/') + QString::fromLatin1(p.folder));
    // The shortest interlude, so a demo shows its commercials within a minute.
    ini.writeInteger(QStringLiteral("Timers"), QStringLiteral("Video"), 60);
    return ini.save(DemoSettingsFile(root), error);
}

} // namespace

// MakeDemoData creates these before it writes anything; the settings file and the pictures count
// on their folders being there.
QStringList DemoFolders() {
    return {QStringLiteral("Library"),  QStringLiteral("Sources"),  QStringLiteral("Commercials"),
            QStringLiteral("Booth"),    QStringLiteral("Copy"),     QStringLiteral("Recordings"),
            QStringLiteral("Settings"), QStringLiteral("Projects"), QStringLiteral("Frames"),
            QStringLiteral("Masks")};
}

QString DemoSettingsFile(const QString& dir) {
    return dir + QStringLiteral("/Settings/Velmora.ini");
}

// Index 0 becomes Tile_0001.jpg. Four digits cover the limit of 5000 tiles, so sorting by name
// keeps the index order.
QString DemoTileName(int index) {
    return QStringLiteral("Tile_%1.jpg").arg(index + 1, 4, 10, QLatin1Char('0'));
}

bool MakeDemoData(const QString& dir, const DemoOptions& options, QString* error, QString* note) {
    if (dir.trimmed().isEmpty()) {
        fail(error, QStringLiteral("no demo folder given"));
        return false;
    }
    if (!validOptions(options, error)) return false;
    // The settings file stores absolute paths, so a relative folder is fixed here.
    const QString root = QDir::cleanPath(QDir(dir).absolutePath());
    // Other options have no effect on a finished set; deleting the settings file makes the next
    // call fill in what is missing.
    if (QFileInfo::exists(DemoSettingsFile(root))) return true;

    for (const QString& sub : DemoFolders()) {
        const QString path = root + QLatin1Char('/') + sub;
        // Existing folders are accepted, so a second attempt passes through here without trouble.
        if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
            fail(error, QStringLiteral("cannot create folder %1").arg(path));
            return false;
        }
    }

    const bool text = canDrawText();
    const QSize src = options.sourceSize, com = options.commercialSize;
    const QString sources = root + QStringLiteral("/Sources/"),
                  commercials = root + QStringLiteral("/Commercials/");
    // The render functions capture the sizes and the text flag by reference and are called within
    // this function. A quality of -1 leaves the choice to Qt.
    const struct {
        QString path;
        std::function<QImage()> render;
        const char* format;
        int quality;
    } pictures[] = {
        {sources + QStringLiteral("Sunset.jpg"), [&] { return MakeSunsetLandscape(src); }, "jpg", 92},
        {sources + QStringLiteral("Heart.jpg"), [&] { return MakeHeartGraphic(src); }, "jpg", 92},
        {sources + QStringLiteral("Emblem.png"), [&] { return MakeEmblem(src); }, "png", -1},
        {commercials + QStringLiteral("Welcome.jpg"), [&] { return MakeWelcomeCard(com, text); }, "jpg", 90},
        {commercials + QStringLiteral("Sponsor.bmp"), [&] { return MakeSponsorCard(com, text); }, "bmp", -1},
    };
    for (const auto& p : pictures)
        if (!writeImageOnce(p.path, p.render, p.format, p.quality, error)) return false;

    // No result is tested, and the call receives note instead of error, so the tiles and settings
    // follow whatever becomes of the video.
    MakeDemoVideo(commercials + QStringLiteral("Showreel.mp4"), options.videoSize, options.videoSeconds,
                  note);

    if (!makeTiles(root + QStringLiteral("/Library"), options, error)) return false;
    // Has to stay last: written earlier, the file would make an incomplete set look finished to
    // the next call.
    return writeSettings(root, error);
}

} // namespace velmora
