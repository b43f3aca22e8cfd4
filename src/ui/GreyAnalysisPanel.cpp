/*
 * Runs the grey analysis on demand and puts its results on the Colours tab. RefreshGrayAnalysis()
 * takes the settings from the controls, has the library analysed if that is still to be done,
 * computes the grid and analyses the source picture for it. The result is then written out as
 * bitmaps and handed to show(), which fills the widgets. Exceptions on the way end in a message to
 * the operator.
 */
#include "ui/GreyAnalysisPanel.h"

#include "engine/Geometry.h"
#include "grayengine/GreyAnalysis.h"
#include "grayengine/GreyBitmaps.h"
#include "grayengine/GreyDrawing.h"
#include "grayengine/GreyHistograms.h"
#include "ui/MosaicBuilder.h"
#include "ui/OperatorMessages.h"
#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"
#include "ui/panels/PicturePreview.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace velmora {

GreyAnalysisPanel::GreyAnalysisPanel(TForm1* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("GreyAnalysisPanel"));
    if (auto* refresh = window->findChild<QPushButton*>(QStringLiteral("RefreshBtn")))
        connect(refresh, &QPushButton::clicked, this, &GreyAnalysisPanel::RefreshGrayAnalysis);
    // clicked comes from the user and not from setChecked(), so setting the box in code starts no
    // analysis.
    if (auto* ratio = window->findChild<QCheckBox*>(QStringLiteral("CBTrueRatio")))
        connect(ratio, &QCheckBox::clicked, this, &GreyAnalysisPanel::RefreshGrayAnalysis);
}

QString GreyAnalysisPanel::bitmapFolder() const {
    return window_->folders().dataFolder + QStringLiteral("/GreyAnalysis");
}

void GreyAnalysisPanel::RefreshGrayAnalysis() {
    TForm1* w = window_;
    // A click can arrive while a build or an earlier refresh is still at work; it is dropped, not
    // queued.
    MosaicBuilder* builder = w->builder();
    // A build processes events; its library tables are half filled until it ends.
    if (!w->flags().formReady || running_ || builder->building()) return;
    running_ = true;
    // Clears running_ on each way out, the early return and an exception included; otherwise one
    // failure would block all later refreshes.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running_};

    try {
        // The library is analysed once and then reused; if that does not succeed, the refresh ends
        // here and the old results stay on screen.
        if (!w->flags().libraryAnalysed && !builder->AnalyseLibrary()) return;
        const MosaicSettings s = builder->settingsFromControls();
        const QImage& source = w->pictures().sourcePicture;
        const MosaicGrid grid = ComputeGrid(s.computation.cellSize, s.computation.amount, s.computation.shape,
                                            source.width(), source.height());
        // Comes before the status text and the analysis, so an exception from it reaches the catch
        // below with neither begun.
        CheckGridLimits(grid);
        w->statusPanels()->setStatus(w->texts().text(134) + QStringLiteral("..."));
        // Columns and rows come from the grid computed above, so the analysis has one grey value
        // to settle per mosaic cell, at the quality and minimum distance set in the controls.
        const GreyAnalysis analysis =
            AnalyseGreyLevels(source, grid.columns, grid.rows, ReadableBrightness(w->mosaic().library),
                              GreySettings{s.computation.quality, s.computation.minDistance}, w->random());
        // The pictures are for checking afterwards; the analysis on screen does not depend on them.
        for (const QString& failure : WriteGreyBitmaps(analysis, bitmapFolder()))
            w->EventLogAppend(failure);
        show(analysis, grid.cellAspect);
        w->statusPanels()->setStatus(w->texts().text(90));
        emit analysed(analysis.quality);
    } catch (const std::exception& e) {
        messages::error(w, QString::fromUtf8(e.what()));
    }
}

// Draws each result at the present size of its widget and skips widgets the window does not have.
// The pictures do not follow a later resize until the next refresh.
void GreyAnalysisPanel::show(const GreyAnalysis& a, float cellAspect) {
    TForm1* w = window_;
    if (auto* hist = w->findChild<PicturePreview*>(QStringLiteral("Hist32"))) {
        const auto* ratio = w->findChild<QCheckBox*>(QStringLiteral("CBTrueRatio"));
        hist->setPicture(DrawGreyHistograms(a.histograms, hist->size(),
                                            hist->palette().color(QPalette::Button),
                                            ratio && ratio->isChecked()));
    }
    if (auto* ramp = w->findChild<PicturePreview*>(QStringLiteral("Gray32")))
        ramp->setPicture(GreyRamp(ramp->width(), ramp->height()));
    if (auto* recon = w->findChild<PicturePreview*>(QStringLiteral("Recon32")))
        recon->setPicture(GreyPreview(a.refined, cellAspect, recon->size()));
    if (auto* label = w->findChild<QLabel*>(QStringLiteral("GrayQLbl"))) {
        // The word before ": " is the language's; the figure replaces what follows it.
        const QString current = label->text();
        // With "Gray quality: 40%" and a new figure of 55 the colon is at 12, the word is "Gray
        // quality" and the label becomes "Gray quality: 55%". A text without ": " is replaced by
        // the English word.
        const qsizetype colon = current.indexOf(QLatin1String(": "));
        const QString word = colon < 0 ? QStringLiteral("Gray quality") : current.left(colon);
        label->setText(QStringLiteral("%1: %2%").arg(word).arg(a.quality));
    }
}

} // namespace velmora
