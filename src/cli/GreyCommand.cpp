/*
 * Measures how well the brightness of a library's pictures suits a source picture and writes the
 * result as text and pictures. RunGreyCommand settles the arguments and settings first, then
 * computes the mosaic grid from the source, because the library is analysed for that grid's cell
 * size. The brightness list from that analysis and the source go into AnalyseGreyLevels, whose
 * single result feeds the printed quality, the diagnostic bitmaps and the composed histogram.png.
 * Problems end in cl.fail with an exit code, including exceptions thrown during the work.
 */
#include "cli/GreyCommand.h"

#include "cli/CommandKit.h"
#include "config/AppSettings.h"
#include "config/IniFile.h"
#include "engine/ColourOps.h"
#include "engine/Geometry.h"
#include "engine/LibraryAnalysis.h"
#include "engine/RandomGenerator.h"
#include "engine/SourcePicture.h"
#include "grayengine/GreyAnalysis.h"
#include "grayengine/GreyBitmaps.h"
#include "grayengine/GreyDrawing.h"
#include "grayengine/GreyHistograms.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <exception>
#include <memory>

namespace velmora {

namespace {

// One stream for the whole process, built on first use. It buffers, so the lines below end in
// Qt::endl, which also flushes them.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

struct Options {
    QString source, library, settings, out;
};

void declare(CommandArguments& cl) {
    cl.add(
        {QStringLiteral("source"), QStringLiteral("The source picture to analyse."), QStringLiteral("PIC")},
        true);
    cl.add({QStringLiteral("library"), QStringLiteral("The folder of *.jpg library pictures."),
            QStringLiteral("DIR")},
           true);
    cl.add({QStringLiteral("settings"), QStringLiteral("A settings file to take the mosaic keys from."),
            QStringLiteral("INI")});
    cl.add({QStringLiteral("out"),
            QStringLiteral("The folder for the diagnostic bitmaps and histogram.png (default: here)."),
            QStringLiteral("DIR"), QStringLiteral(".")});
}

// What the Colours tab shows: the two histograms over the grey ramp, the preview beside them.
QImage ReviewPicture(const GreyAnalysis& a, float cellAspect) {
    // The layout is fixed: 402 + 12 + 129 = 543 pixels wide and 97 + 2 + 20 = 119 high. The ramp
    // has the histograms' width and starts at y = 99, so each grey lies under its own column.
    const QColor face(0xef, 0xef, 0xef);
    const QImage hist = DrawGreyHistograms(a.histograms, QSize(402, 97), face, false);
    const QImage ramp = GreyRamp(402, 20);
    const QImage preview = GreyPreview(a.refined, cellAspect, QSize(129, 97));
    QImage review(402 + 12 + 129, 97 + 2 + 20, QImage::Format_RGB32);
    review.fill(face);
    QPainter p(&review);
    p.drawImage(0, 0, hist);
    p.drawImage(0, 99, ramp);
    // Centres the preview in the 129 x 97 box that starts at x = 414. A preview 97 wide, for
    // example, is drawn at x = 414 + 16 = 430.
    p.drawImage(414 + (129 - preview.width()) / 2, (97 - preview.height()) / 2, preview);
    return review;
}

} // namespace

int RunGreyCommand(const QStringList& args) {
    CommandArguments cl(QStringLiteral("grey"),
                        QStringLiteral("Checks before an event that the library covers the greys the source "
                                       "needs: prints the grey quality and writes the diagnostic bitmaps."));
    declare(cl);
    // A negative code means carry on; zero or more is the exit code to return at once, as with
    // LoadSettingsFile below.
    if (const int code = cl.parse(args); code >= 0) return code;
    const auto fail = [&cl](int code, const QString& why) { return cl.fail(code, why); };
    const Options o{cl.value(QStringLiteral("source")), cl.value(QStringLiteral("library")),
                    cl.value(QStringLiteral("settings")), cl.value(QStringLiteral("out"))};
    QString error;
    IniFile ini;
    if (!o.settings.isEmpty())
        if (const int code = LoadSettingsFile(o.settings, &ini, &error); code >= 0) return fail(code, error);
    // Without a settings file ini is still empty, so the values come from the AppSettings{}
    // defaults.
    const auto m = ReadAppSettings(ini, AppSettings{}).mosaic;
    if (!QFileInfo(o.library).isDir()) return fail(2, QStringLiteral("no library folder %1").arg(o.library));

    try {
        LoadedSource source = LoadSourcePicture(o.source);
        if (!source.ok()) return fail(1, source.error);
        if (m.grayscale) source.picture = ToGrayscale(source.picture);
        const MosaicGrid grid =
            ComputeGrid(m.size, m.amount, m.shape, source.picture.width(), source.picture.height());
        // Its result is not used, so only an exception can stop the run here; the catch below
        // turns that into exit code 1.
        CheckGridLimits(grid);

        auto library = std::make_unique<LibraryTables>();
        // The analysis file goes into a temporary folder that Qt removes when this scope ends, so
        // nothing is carried from one run to the next.
        QTemporaryDir scratch;
        const LibraryJob job{o.library,
                             scratch.filePath(QStringLiteral("library.dat")),
                             grid.cellWidth,
                             grid.cellHeight,
                             grid.cellAspect,
                             nullptr,
                             0};
        Progress progress;
        progress.stage(QStringLiteral("Analysing library"));
        EngineHooks hooks;
        hooks.progress = [&](int v, int max) { progress.show(v, max); };
        if (!AnalyseLibrary(job, *library, hooks))
            return fail(1, QStringLiteral("no *.jpg picture in %1").arg(o.library));
        progress.finish();
        const std::vector<int> brightness = ReadableBrightness(*library);

        RandomGenerator random;
        // The seed comes from the clock, so the random choices may differ between two runs on the
        // same input.
        random.seedFromClock();
        const GreyAnalysis a = AnalyseGreyLevels(source.picture, grid.columns, grid.rows, brightness,
                                                 {m.quality, m.distance}, random);

        out() << "grid: " << grid.columns << " x " << grid.rows << " cells (" << grid.cellCount() << ")"
              << Qt::endl;
        out() << "library: " << library->libraryCount << " pictures";
        // The list holds readable pictures only, so the difference is the number left out: 500
        // pictures with 497 values gives 3.
        if (int(brightness.size()) < library->libraryCount)
            out() << ", " << library->libraryCount - int(brightness.size()) << " unreadable and left out";
        out() << Qt::endl;
        out() << "Gray quality: " << a.quality << "%" << (a.shuffled ? " (shuffled)" : "") << Qt::endl;

        // The review picture is tried even when some bitmaps failed, so that the one error line
        // can name them all.
        QStringList failures = WriteGreyBitmaps(a, o.out);
        const QString review = QDir(o.out).filePath(QStringLiteral("histogram.png"));
        if (!WritePictureSafely(review, ReviewPicture(a, grid.cellAspect), "PNG", -1, &error))
            failures << error;
        // The job failed: one line, naming every file that could not be written.
        if (!failures.isEmpty()) return fail(1, failures.join(QStringLiteral("; ")));
        out() << "wrote " << GreyBitmapNames().join(QStringLiteral(", ")) << " and histogram.png to "
              << QDir(o.out).absolutePath() << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        return fail(1, QString::fromUtf8(e.what()));
    }
}

} // namespace velmora
