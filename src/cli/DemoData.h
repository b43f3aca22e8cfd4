#pragma once
// The built-in demo: a data folder with a tile library, source pictures, commercial stills and a
// settings file pointing at them, all generated from a fixed seed.

#include <QSize>
#include <QString>
#include <QStringList>

namespace velmora {

struct DemoOptions {
    int tileCount = 320;
    QSize tileSize{480, 360}; // landscape tiles; every sixth tile is the transposed portrait
    QSize sourceSize{1600, 1200};
    QSize commercialSize{1280, 720};
    int jpegQuality = 88;
    QSize videoSize{1280, 720}; // the video commercial, made by the ffmpeg program
    int videoSeconds = 6;
    bool parallel = true; // same files either way
};

// Sub-folders of the demo, relative to its data folder.
QStringList DemoFolders();
QString DemoSettingsFile(const QString& dir);
QString DemoTileName(int index); // index from 0

// Fills dir (created if needed). Files already in place are kept, so an interrupted run is
// completed by the next one; the settings file is written last and, once there, means the demo
// is complete and nothing is touched. False with a one-line message on failure. A video commercial
// that cannot be made (no ffmpeg program) is left out, with the reason in note.
bool MakeDemoData(const QString& dir, const DemoOptions& options = {}, QString* error = nullptr,
                  QString* note = nullptr);

} // namespace velmora
