#pragma once
// The grey analysis of the Colours tab: Refresh and the true-ratio box run it on the current
// source picture and library, show the histograms, preview and quality, and leave the diagnostic
// bitmaps in the data folder.

#include <QObject>
#include <QString>

namespace velmora {

class TForm1;
struct GreyAnalysis;

class GreyAnalysisPanel : public QObject {
    Q_OBJECT
public:
    explicit GreyAnalysisPanel(TForm1* window);

    void RefreshGrayAnalysis();
    // Where the bitmaps go: an installed program folder is read-only.
    QString bitmapFolder() const;

signals:
    void analysed(int quality);

private:
    void show(const GreyAnalysis& analysis, float cellAspect);

    TForm1* window_;
    bool running_ = false;
};

} // namespace velmora
