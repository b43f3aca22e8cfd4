/*
 * Renders one movement-list item, or a range of them, as numbered PNG frames with a contact sheet
 * per item. RunCinemaCommand parses the options, builds a single mosaic from the source and
 * library pictures, then passes it to writeItem for each item in turn. The mosaic stays constant
 * between items, while one CinemaTables and one random generator are reused, so PrepareCinema has
 * to refill the tables before an item's first CinemaTick. Failures travel up as false with a text
 * in *error, and RunCinemaCommand turns them into exit codes.
 */
#include "CinemaCommand.h"

#include "cinema/Cinema.h"
#include "cli/CommandKit.h"
#include "config/AppSettings.h"
#include "config/IniFile.h"
#include "engine/ColourOps.h"
#include "engine/Geometry.h"
#include "engine/Initiate.h"
#include "engine/LibraryAnalysis.h"
#include "engine/SourcePicture.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <exception>
#include <memory>

namespace velmora {

namespace {

// The initial values double as the defaults of options left out: read() overwrites frames only
// when --frames is given. For a single item, lastItem equals item.
struct Options {
    QString source, library, out, masks;
    QStringList sets;
    int item = -1;
    int lastItem = -1; // a range writes one folder per item
    int frames = 12;
    bool seeded = false;
    uint32_t seed = 0;
};

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

// The names must match the strings read() looks up. The trailing true marks an option as required,
// so cl.parse() has already refused a command line without it before read() runs.
void declare(CommandArguments& cl) {
    cl.addMosaicInputs();
    cl.add({QStringLiteral("item"),
            QStringLiteral("The movement-list item, or a range of them (one folder each), within 0..%1.")
                .arg(CinemaItemCount - 1),
            QStringLiteral("D[-E]")},
           true);
    cl.add({QStringLiteral("out"), QStringLiteral("The folder for the frames and the contact sheet."),
            QStringLiteral("DIR")},
           true);
    cl.add({QStringLiteral("frames"),
            QStringLiteral("How many evenly spaced frames to write, 2 to 1000 (default: 12)."),
            QStringLiteral("N")});
    cl.add({QStringLiteral("masks"), QStringLiteral("The folder of mask pictures for items 0 and 1."),
            QStringLiteral("DIR")});
    cl.add({QStringLiteral("set"), QStringLiteral("One setting over the defaults; may be repeated."),
            QStringLiteral("Section.Key=Value")});
    cl.add({QStringLiteral("seed"), QStringLiteral("Seed of the random choices, for repeatable frames."),
            QStringLiteral("N")});
}

// An option that is not set leaves *into at the caller's default and counts as success. A refused
// value has already been stored in *into, so callers must stop on false.
bool number(const CommandArguments& cl, const QString& name, int* into, int low, int high, QString* error) {
    if (!cl.isSet(name)) return true;
    const QString text = cl.value(name);
    bool ok = false;
    *into = text.toInt(&ok);
    // A failed toInt gives 0, which lies within the range of --seed, so ok has to be tested
    // besides the bounds.
    if (ok && *into >= low && *into <= high) return true;
    *error = QStringLiteral("--%1 needs a whole number from %2 to %3, not \"%4\".")
                 .arg(name)
                 .arg(low)
                 .arg(high)
                 .arg(text);
    return false;
}

bool read(const CommandArguments& cl, Options* o, QString* error) {
    o->source = cl.value(QStringLiteral("source"));
    o->library = cl.value(QStringLiteral("library"));
    o->out = cl.value(QStringLiteral("out"));
    o->masks = cl.value(QStringLiteral("masks"));
    o->sets = cl.values(QStringLiteral("set"));
    const QString text = cl.value(QStringLiteral("item"));
    // "5-9" gives two parts and "5" one. A negative number such as "-3" gives an empty first part,
    // which toInt refuses, and "5-" fails the same way on its second part.
    const QStringList parts = text.split(QLatin1Char('-'));
    bool ok = false;
    o->item = parts.value(0).toInt(&ok);
    ok = ok && parts.size() <= 2;
    o->lastItem = o->item;
    if (ok && parts.size() == 2) o->lastItem = parts[1].toInt(&ok);
    // Also refuses a descending range such as 9-5, so the item loop in RunCinemaCommand runs at
    // least once.
    if (!ok || o->item < 0 || o->lastItem < o->item || o->lastItem >= CinemaItemCount) {
        *error = QStringLiteral("--item needs D or D-E within 0..%1, not \"%2\".")
                     .arg(CinemaItemCount - 1)
                     .arg(text);
        return false;
    }
    int seed = 0;
    if (!number(cl, QStringLiteral("frames"), &o->frames, 2, 1000, error) ||
        !number(cl, QStringLiteral("seed"), &seed, 0, INT32_MAX, error))
        return false;
    o->seed = uint32_t(seed);
    // Kept apart from the value because 0 is a valid seed and could not also mean "not given".
    o->seeded = cl.isSet(QStringLiteral("seed"));
    return true;
}

// The mask items return before the table lookup, since they decode to movements -2 and -1, which
// would index outside movements. Item 53 decodes to path (53 - 2) / 10 = 5 and movement 53 - 50 -
// 2 = 1, giving "Exploding from centre - Vortex (wiggle)".
QString itemName(int d) {
    static const char* const movements[] = {
        "Random linear",      "Exploding from centre", "Blowing up", "Blowing random",  "Gathering at left",
        "Gathering at right", "Falling down",          "Rising up",  "Blowing to left", "Blowing to right"};
    static const char* const paths[] = {"Linear", "Spiral", "Wave", "Curve", "Rain", "Vortex", "Vibrate"};
    if (d == 0) return QStringLiteral("Use a mask");
    if (d == 1) return QStringLiteral("Use a random mask");
    const CinemaItem item = DecodeCinemaItem(d);
    if (item.path == CinemaVibrate) return QString::fromLatin1(paths[item.path]);
    return QStringLiteral("%1 - %2%3")
        .arg(QLatin1String(movements[item.movement]), QLatin1String(paths[item.path]),
             d == WiggleItem ? QStringLiteral(" (wiggle)") : QString());
}

// Built once per run and handed to writeItem as const, so the items of a range animate the same
// tiles.
struct Mosaic {
    MosaicGrid grid;
    PlacementList placements = makePlacementList();
    QImage picture;
};

// The mosaic as the window builds it, from the settings' mosaic keys.
bool buildMosaic(const Options& o, const AppSettings& settings, RandomGenerator& rng, Mosaic* made,
                 QString* error) {
    const auto& m = settings.mosaic;
    LoadedSource source = LoadSourcePicture(o.source);
    if (!source.ok()) {
        *error = source.error;
        return false;
    }
    if (m.grayscale) source.picture = ToGrayscale(source.picture);
    // Worked out before the library is analysed, because the job below needs the cell size and
    // aspect.
    const MosaicGrid grid =
        ComputeGrid(m.size, m.amount, m.shape, source.picture.width(), source.picture.height());
    // No result is tested here; an exception thrown from this call is caught in RunCinemaCommand
    // and ends with exit code 1.
    CheckGridLimits(grid);
    auto library = std::make_unique<LibraryTables>();
    CellPictureCache cache;
    // The analysis file goes into a temporary folder that is deleted when this function returns,
    // so no library data is kept between runs.
    QTemporaryDir scratch;
    LibraryJob job{o.library,
                   scratch.filePath(QStringLiteral("library.dat")),
                   grid.cellWidth,
                   grid.cellHeight,
                   grid.cellAspect,
                   &cache,
                   0};
    // Declared before the hooks that capture it by reference. Its destructor clears the bar on
    // each way out, so an error message starts on a clean line.
    Progress progress;
    progress.stage(QStringLiteral("Analysing library"));
    EngineHooks hooks;
    hooks.progress = [&](int v, int max) { progress.show(v, max); };
    if (!ScanInitialFolder(o.library, *library, {}) || !AnalyseLibrary(job, *library, hooks)) {
        *error = QStringLiteral("no *.jpg picture in %1").arg(o.library);
        return false;
    }
    const MosaicSettings ms = MosaicSettingsOf(settings, source.hasAlpha);
    auto cells = std::make_unique<CellTables>();
    auto work = std::make_unique<ComputationTables>();
    progress.stage(QStringLiteral("Building mosaic"));
    made->picture = ComputeInitialMosaic(ms, *library, source.picture, source.mask,
                                         {made->grid, *cells, *work, made->placements}, rng, hooks, &cache)
                        .mosaic;
    return true;
}

// Frames of one item's animation and their contact sheet in folder.
bool writeItem(const Options& o, int item, const QString& folder, const AppSettings& settings,
               const Mosaic& mosaic, const CinemaMasks& masks, CinemaTables& tables, RandomGenerator& rng,
               QString* error) {
    const MosaicGrid& grid = mosaic.grid;
    const CinemaSettings cinema{settings.cinema.movieLength, double(settings.cinema.framerate), item};
    // Must come before halfFrames is read below, as the frame count of the item follows from it.
    // The generator moves on from item to item, so with the same seed an item can come out
    // differently inside a range than on its own.
    PrepareCinema(tables, cinema, grid, mosaic.placements, mosaic.picture, masks, rng,
                  [](const QString& s) { out() << "log: " << s << Qt::endl; });
    const QRgb background = settings.others.backcolour.rgb();

    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create folder %1").arg(folder);
        return false;
    }
    const QDir dir(folder);
    // The spacing below counts on 2N - 1 drawn frames: with N = 50 that is 99.
    const int drawnFrames = 2 * tables.halfFrames - 1;
    // Asking for more frames than are drawn gives each drawn one once. The cap also keeps the
    // wanted positions at least one apart, so no two files compete for the same frame.
    const int frames = std::min(o.frames, drawnFrames);
    constexpr int SheetColumns = 4;
    // The height follows the mosaic's aspect: 1920 x 1080 gives 480 x 270. The lower bounds of 1
    // prevent a division by zero and an empty thumbnail for a very flat mosaic.
    const QSize thumb(480, std::max(1, 480 * grid.mosaicHeight / std::max(1, grid.mosaicWidth)));
    // Rounds up, so 12 frames take 3 rows and 13 take 4. Each thumbnail has a 4 pixel gap before
    // it and the sheet ends with one more, which makes it 4 * 484 + 4 = 1940 pixels wide.
    const int sheetRows = (frames + SheetColumns - 1) / SheetColumns;
    QImage sheet(SheetColumns * (thumb.width() + 4) + 4, sheetRows * (thumb.height() + 4) + 4,
                 QImage::Format_RGB32);
    sheet.fill(Qt::darkGray);
    QPainter sheetPainter(&sheet);

    QElapsedTimer clock;
    qint64 drawNs = 0;
    int drawn = 0, written = 0;
    for (bool finished = false; !finished;) {
        // Only the tick is timed; scaling and writing the PNG files stay out of the reported
        // figure.
        clock.start();
        const CinemaStep step = CinemaTick(tables, grid, background);
        drawNs += clock.nsecsElapsed();
        // Stored before the skip below, so a last tick that draws nothing still ends the loop.
        finished = step.finished;
        if (!step.drawn) continue;
        // Evenly spaced over the drawn frames, the first and the last included.
        const int wanted = int((qint64(written) * (drawnFrames - 1) + (frames - 1) / 2) / (frames - 1));
        // With 99 drawn frames and 12 wanted, the targets are (written * 98 + 5) / 11: 0, 9, 18
        // and so on up to 98. drawn advances on skipped frames too, while written moves only after
        // a file is saved, which sets the next target.
        if (drawn++ != wanted) continue;
        const int stepNumber = tables.frame - 1;
        const QString text = QStringLiteral("%1 %2   step %3 of %4, t = %5")
                                 .arg(item)
                                 .arg(itemName(item))
                                 .arg(stepNumber)
                                 .arg(2 * tables.halfFrames)
                                 .arg(double(tables.t), 0, 'f', 3);
        QImage frame = tables.canvas.copy();
        const QString name =
            dir.filePath(QStringLiteral("frame_%1.png").arg(stepNumber, 4, 10, QLatin1Char('0')));
        if (!WritePictureSafely(name, frame, "png", -1, error)) return false;
        // Fills the sheet row by row: with 270 pixel high thumbnails, the sixth frame (written =
        // 5) lands in column 1, row 1, at x = 488, y = 278.
        const QRect cell(QPoint(4 + (written % SheetColumns) * (thumb.width() + 4),
                                4 + (written / SheetColumns) * (thumb.height() + 4)),
                         thumb);
        sheetPainter.drawImage(cell, frame.scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        DrawCaption(sheetPainter, cell,
                    written == 0
                        ? text
                        : QStringLiteral("step %1, t = %2").arg(stepNumber).arg(double(tables.t), 0, 'f', 3),
                    14);
        ++written;
    }
    // The painter has to let go of the sheet before the image is written.
    sheetPainter.end();
    if (!WritePictureSafely(dir.filePath(QStringLiteral("contact_sheet.png")), sheet, "png", -1, error))
        return false;
    // The average divides the time of the ticks by the drawn frames, not by the fewer written
    // ones; max avoids dividing by zero.
    out() << "item " << item << " (" << itemName(item) << "): " << grid.cellCount() << " cells, mosaic "
          << grid.mosaicWidth << " x " << grid.mosaicHeight << ", " << 2 * tables.halfFrames << " steps, "
          << written << " frames written to " << dir.absolutePath() << ", "
          << QString::number(double(drawNs) / 1e6 / std::max(1, drawn), 'f', 2) << " ms per frame"
          << Qt::endl;
    return true;
}

} // namespace

// Cheap checks come first: bad options, settings or a missing library folder end with code 2
// before any picture is loaded.
int RunCinemaCommand(const QStringList& args) {
    CommandArguments cl(
        QStringLiteral("cinema"),
        QStringLiteral("Writes evenly spaced frames of one cinema animation of a mosaic and a "
                       "contact sheet, for a person to look at."));
    declare(cl);
    if (const int code = cl.parse(args); code >= 0) return code;
    const auto fail = [&cl](int code, const QString& why) { return cl.fail(code, why); };
    Options o;
    QString error;
    if (!read(cl, &o, &error)) return cl.usage(error);
    // Starts empty and receives just the --set values; ReadAppSettings gets them together with a
    // default AppSettings.
    IniFile ini;
    for (const QString& s : o.sets)
        if (!ApplySetting(s, ini, &error)) return cl.usage(error);
    const AppSettings settings = ReadAppSettings(ini, AppSettings{});
    if (!QFileInfo(o.library).isDir()) return fail(2, QStringLiteral("no library folder %1").arg(o.library));

    RandomGenerator rng;
    // The generator's clock is replaced by a function returning one fixed number, picked once
    // here, so seeding from the clock takes the --seed value when there is one.
    rng.clock = [seed = o.seeded ? o.seed : uint32_t(QDateTime::currentMSecsSinceEpoch())] { return seed; };
    rng.seedFromClock();
    auto mosaic = std::make_unique<Mosaic>();
    try {
        if (!buildMosaic(o, settings, rng, mosaic.get(), &error)) return fail(1, error);
    } catch (const std::exception& e) {
        return fail(1, QString::fromLocal8Bit(e.what()));
    }
    // Stays empty without --masks. Sorting by name keeps the order of the files the same from run
    // to run.
    CinemaMasks masks;
    if (!o.masks.isEmpty())
        for (const QFileInfo& f :
             QDir(o.masks).entryInfoList({"*.jpg", "*.jpeg", "*.bmp", "*.png"}, QDir::Files, QDir::Name))
            masks.files << f.filePath();
    auto tables = std::make_unique<CinemaTables>();
    // The first item that fails ends the run; folders finished before it stay on disk. A single
    // item writes straight into the --out folder, while item 7 of a range goes into item_07 below
    // it.
    for (int item = o.item; item <= o.lastItem; ++item) {
        const QString folder =
            o.item == o.lastItem
                ? o.out
                : QDir(o.out).filePath(QStringLiteral("item_%1").arg(item, 2, 10, QLatin1Char('0')));
        if (!writeItem(o, item, folder, settings, *mosaic, masks, *tables, rng, &error))
            return fail(1, error);
    }
    return 0;
}

} // namespace velmora
