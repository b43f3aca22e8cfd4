/*
 * Builds a mosaic from a source picture and a library folder and writes it either at screen size
 * or as a larger print. RunRenderCommand checks arguments, settings and output names before the
 * long work, then reads the source, sizes the grid, scans and analyses the library, and computes
 * the mosaic. Each stage needs the tables filled by the one before it. The resulting grid and
 * placements drive both the print and the optional cell list, and log lines and timings are
 * printed once everything is written.
 */
#include "RenderCommand.h"

#include "cli/CommandKit.h"
#include "config/AppSettings.h"
#include "config/IniFile.h"
#include "config/LanguageFile.h"
#include "engine/CellPicture.h"
#include "engine/ColourOps.h"
#include "engine/Geometry.h"
#include "engine/Initiate.h"
#include "engine/LibraryAnalysis.h"
#include "engine/PrintComposition.h"
#include "engine/SourcePicture.h"
#include "platform/SafeWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <exception>
#include <memory>

namespace velmora {

namespace {

struct Options {
    QString source, library, out, index, settings, cellsCsv;
    int printWidth = 0; // 0: the mosaic at the screen's size
    QStringList sets;
    // Kept apart from the seed because 0 is itself a valid seed.
    bool seeded = false;
    uint32_t seed = 0;
};

// A single buffered stream shared by all output of this command; Qt::endl flushes it after each
// line.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

void declare(CommandArguments& cl) {
    cl.addMosaicInputs();
    cl.add({QStringLiteral("out"), QStringLiteral("The mosaic picture to write (.jpg or .png)."),
            QStringLiteral("FILE")},
           true);
    cl.add({QStringLiteral("index"),
            QStringLiteral("The library index: read when it exists, else written, so a second run skips "
                           "the analysis."),
            QStringLiteral("FILE")});
    cl.add({QStringLiteral("settings"), QStringLiteral("A settings file to take the mosaic keys from."),
            QStringLiteral("INI")});
    cl.add({QStringLiteral("set"), QStringLiteral("One setting over the settings file; may be repeated."),
            QStringLiteral("Section.Key=Value")});
    cl.add({QStringLiteral("seed"), QStringLiteral("Seed of the random choices, for a repeatable mosaic."),
            QStringLiteral("N")});
    cl.add({QStringLiteral("print-width"),
            QStringLiteral("Compose a print this many pixels wide from the library pictures themselves."),
            QStringLiteral("PIXELS")});
    cl.add({QStringLiteral("cells-csv"),
            QStringLiteral("List each cell's column, row, rectangle and picture file in this CSV file."),
            QStringLiteral("FILE")});
}

// Fills the options from the parsed arguments. On false, error holds the message and the options
// may be only partly filled, so the caller must not go on with them.
bool read(const CommandArguments& cl, Options* o, QString* error) {
    o->source = cl.value(QStringLiteral("source"));
    o->library = cl.value(QStringLiteral("library"));
    o->out = cl.value(QStringLiteral("out"));
    o->index = cl.value(QStringLiteral("index"));
    o->settings = cl.value(QStringLiteral("settings"));
    o->cellsCsv = cl.value(QStringLiteral("cells-csv"));
    o->sets = cl.values(QStringLiteral("set"));
    if (cl.isSet(QStringLiteral("print-width"))) {
        const QString width = cl.value(QStringLiteral("print-width"));
        bool ok = false;
        o->printWidth = width.toInt(&ok);
        // Zero is refused here, so a printWidth of 0 later on can only mean that the option was
        // not given.
        if (!ok || o->printWidth < 1) {
            *error = QStringLiteral("--print-width needs a number of pixels, not \"%1\".").arg(width);
            return false;
        }
    }
    if (cl.isSet(QStringLiteral("seed"))) {
        const QString seed = cl.value(QStringLiteral("seed"));
        bool ok = false;
        // The number must fit 32 bits: 4294967295 is accepted, 4294967296 is not.
        o->seed = seed.toUInt(&ok);
        if (!ok) {
            *error = QStringLiteral("--seed needs a whole number, not \"%1\".").arg(seed);
            return false;
        }
        o->seeded = true;
    }
    return true;
}

} // namespace

int RunRenderCommand(const QStringList& args) {
    CommandArguments cl(QStringLiteral("render"),
                        QStringLiteral("Makes a mosaic picture from a source picture and a library folder, "
                                       "with the settings file's keys, without a window."));
    declare(cl);
    if (const int code = cl.parse(args); code >= 0) return code;
    Options o;
    QString error;
    if (!read(cl, &o, &error)) return cl.usage(error);
    const auto fail = [&cl](int code, const QString& why) { return cl.fail(code, why); };

    IniFile ini;
    if (!o.settings.isEmpty())
        if (const int code = LoadSettingsFile(o.settings, &ini, &error); code >= 0) return fail(code, error);
    // Applied after the settings file is loaded, since each --set goes over what the file said.
    // AppSettings is read only once both are in ini.
    for (const QString& s : o.sets)
        if (!ApplySetting(s, ini, &error)) return cl.usage(error);
    const AppSettings settings = ReadAppSettings(ini, AppSettings{});
    const auto& m = settings.mosaic;

    if (!QFileInfo(o.library).isDir()) return fail(2, QStringLiteral("no library folder %1").arg(o.library));
    const QString suffix = QFileInfo(o.out).suffix().toLower();
    // Both tests are needed: the first asks whether this Qt installation can write the format, the
    // second limits the choice to JPEG and PNG even where Qt offers more. The suffix was lowered
    // before, so "Mosaic.JPG" passes.
    if (!QImageWriter::supportedImageFormats().contains(suffix.toLatin1()) ||
        !(suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
          suffix == QLatin1String("png")))
        return fail(2, QStringLiteral("the output must end in .jpg or .png: %1").arg(o.out));

    // Found out before the long work, not after it.
    if (!o.cellsCsv.isEmpty() && !CanReplaceFile(o.cellsCsv, &error)) return fail(1, error);

    Progress progress;
    // The hooks only collect the lines; they are printed after progress.finish(), so they do not
    // mix with the progress display.
    QStringList logLines;
    EngineHooks hooks;
    hooks.progress = [&](int v, int max) { progress.show(v, max); };
    hooks.log = [&](const QString& s) { logLines << s; };
    hooks.warn = [&](const QString& s) { logLines << s; };
    // The engine's log texts come from the language files beside the program, as in the window.
    const auto texts = ReadLanguageFile(
        FindLanguageFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Languages")),
                         QStringLiteral("English")));
    // Without a language file hooks.text stays unset. The lambda refers to texts, which therefore
    // has to outlive every use of hooks.
    if (texts) hooks.text = [&texts](int n) { return texts->text(n).trimmed(); };

    try {
        // total runs to the end, while stage.restart() returns the time since the last restart and
        // begins the next stage.
        QElapsedTimer total, stage;
        total.start();
        stage.start();
        progress.stage(QStringLiteral("Reading source"));
        LoadedSource source = LoadSourcePicture(o.source);
        if (!source.ok()) return fail(1, source.error);
        if (m.grayscale) source.picture = ToGrayscale(source.picture);
        const MosaicGrid grid =
            ComputeGrid(m.size, m.amount, m.shape, source.picture.width(), source.picture.height());
        // No result is looked at; a grid beyond the limits can be reported only by an exception,
        // which the catch below turns into exit code 1.
        CheckGridLimits(grid);
        out() << "grid: " << grid.columns << " x " << grid.rows << " cells of " << grid.cellWidth << " x "
              << grid.cellHeight << " (" << grid.cellCount() << " cells), mosaic " << grid.mosaicWidth
              << " x " << grid.mosaicHeight << Qt::endl;
        const qint64 sourceMs = stage.restart();

        progress.stage(QStringLiteral("Analysing library"));
        auto library = std::make_unique<LibraryTables>();
        CellPictureCache cache;
        QTemporaryDir scratch;
        // Without --index the analysis file lives in the scratch folder and is removed with it.
        // The cache is passed along so that pictures loaded during the analysis can serve the
        // mosaic too.
        LibraryJob job{o.library,
                       o.index.isEmpty() ? scratch.filePath(QStringLiteral("library.dat")) : o.index,
                       grid.cellWidth,
                       grid.cellHeight,
                       grid.cellAspect,
                       &cache,
                       0};
        // The index file holds no names: it is read against this scan of the folder.
        if (!ScanInitialFolder(o.library, *library, {}))
            return fail(1, QStringLiteral("no *.jpg picture in %1").arg(o.library));
        // Has to be asked before AnalyseLibrary, which may create the file; afterwards a new index
        // could not be told from an old one.
        const bool indexed = !o.index.isEmpty() && QFileInfo::exists(o.index);
        if (!AnalyseLibrary(job, *library, hooks))
            return fail(1, QStringLiteral("no *.jpg picture in %1").arg(o.library));
        // An index that was there may still not have been used. An empty cache shows that the
        // analysis loaded no pictures, so only then is the index reported as reused.
        const bool reused = indexed && cache.count() == 0;
        const qint64 libraryMs = stage.restart();

        progress.stage(QStringLiteral("Building mosaic"));
        const MosaicSettings ms = MosaicSettingsOf(settings, source.hasAlpha);
        // A second grid, separate from the one that sized the library analysis. It is handed over
        // with the empty tables and placements to be filled, and the writing below plans from it.
        auto g = std::make_unique<MosaicGrid>();
        auto cells = std::make_unique<CellTables>();
        auto work = std::make_unique<ComputationTables>();
        PlacementList placements = makePlacementList();
        RandomGenerator rng;
        if (o.seeded) {
            // "Force all tiles" seeds again from the clock; a given seed stands in for it.
            rng.clock = [seed = o.seed] { return seed; };
            rng.setSeed(o.seed);
        } else {
            // Without --seed the random choices start from the clock, so a second run may place
            // the pictures differently.
            rng.seedFromClock();
        }
        const BuiltMosaic built = ComputeInitialMosaic(ms, *library, source.picture, source.mask,
                                                       {*g, *cells, *work, placements}, rng, hooks, &cache);
        // The result is dropped on purpose: the build reports its own blur, matching and
        // composition times, and the writing time must not include them.
        stage.restart();
        QSize printedSize = built.mosaic.size();

        progress.stage(QStringLiteral("Writing"));
        // The cells of the picture written: the print's when there is one, else the screen's.
        std::vector<PrintCell> cellList;
        if (o.printWidth > 0) {
            // The print is planned from the same grid and placements as the screen mosaic, scaled
            // to the wanted width, so no new matching is done.
            const PrintPlan plan = PlanPrint(*g, placements, o.printWidth);
            out() << "print: " << plan.width() << " x " << plan.height() << ", cells of "
                  << plan.grid.cellWidth << " x " << plan.grid.cellHeight << Qt::endl;
            progress.stage(QStringLiteral("Composing print"));
            // The print goes to the file through this sink while it is composed, instead of being
            // held as one finished QImage here.
            const auto sink = OpenPictureBandFile(o.out, 95);
            const PrintSources sources{BlurSourcePicture(source.picture, ms.composition.forceGray),
                                       source.mask};
            const PrintResult printed =
                ComposePrint(plan, sources, ms.composition, *sink, [&](qint64 done, qint64 all) {
                    // Progress is shown in thousandths: 3 of 8 gives 3000 / 8 = 375. The product
                    // is taken in 64 bits before the cast to int, and std::max prevents a division
                    // by zero when there is nothing to do.
                    progress.show(int(1000 * done / std::max<qint64>(1, all)), 1000);
                    return true;
                });
            // Taken over before the result is checked, so the log is complete whatever the
            // outcome.
            logLines << printed.log;
            if (!printed.ok) return fail(1, printed.error);
            cellList = printed.cells;
            // The file has the plan's size, so the closing message must not report the screen
            // mosaic's.
            printedSize = QSize(plan.width(), plan.height());
        } else {
            QImageWriter writer(o.out);
            // Quality is set for JPEG only; for PNG, Qt takes the value as a compression setting,
            // not as picture fidelity.
            if (suffix != QLatin1String("png")) writer.setQuality(95);
            if (!writer.write(built.mosaic))
                return fail(1, QStringLiteral("cannot write %1: %2").arg(o.out, writer.errorString()));
            // Planned at the mosaic's own width, so the rectangles match the pixels of the picture
            // just written. Skipped when no list was asked for.
            if (!o.cellsCsv.isEmpty()) cellList = PlanPrint(*g, placements, g->mosaicWidth).cells;
        }
        // The list comes after the picture, so a failure here returns 1 although the mosaic file
        // already exists.
        if (!o.cellsCsv.isEmpty() && !WriteCellsCsv(o.cellsCsv, cellList, &error)) return fail(1, error);
        const qint64 writeMs = stage.restart();
        progress.finish();

        for (const QString& line : logLines)
            out() << "log: " << line << Qt::endl;
        out() << "library: " << library->libraryCount << " pictures"
              << (reused ? QStringLiteral(" (index %1 reused)").arg(o.index) : QString()) << Qt::endl;
        if (built.unreadablePictures > 0)
            out() << "unreadable library pictures: " << built.unreadablePictures << Qt::endl;
        // Blur, matching and composition are measured inside the build. The total also covers the
        // time between stages, so it can exceed the sum of the parts.
        out() << "time: source " << sourceMs << " ms, library " << libraryMs << " ms, blur " << built.blurMs
              << " ms, matching " << built.matchingMs << " ms, composition " << built.compositionMs
              << " ms, writing " << writeMs << " ms, total " << total.elapsed() << " ms" << Qt::endl;
        out() << "wrote " << o.out << " (" << printedSize.width() << " x " << printedSize.height() << ")"
              << Qt::endl;
        if (!o.cellsCsv.isEmpty())
            out() << "wrote " << o.cellsCsv << " (" << cellList.size() << " cells)" << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        return fail(1, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace velmora
