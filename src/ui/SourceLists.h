#pragma once
// The picture lists of the sources panel: the thumbnail lists (MultiSource, MultiVideo, and the
// frames and masks lists MultiFrame, MultiMask) and the plain check lists (SourceBox, VideoBox)
// whose check marks mirror those of the thumbnails, item i for item i.

#include "config/AppSettings.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <utility>

class QListWidget;
class QListWidgetItem;
class QWidget;

namespace velmora {

class RandomGenerator;
class ThumbnailLoader;
struct AppFlags;
struct FolderSet;

class SourceLists : public QObject {
    Q_OBJECT
public:
    enum class Set { Sources, Commercials };

    explicit SourceLists(QWidget* root);

    // Reads the folders once; every item checked, the current ones chosen at random. The lists
    // fill at once; their thumbnails follow from worker threads.
    void SourcesInit(const FolderSet& folders, AppFlags& flags, RandomGenerator& random);
    void RestoreSelection(const AppSettings::Scenario& stored, AppFlags& flags);
    void StoreSelection(AppSettings::Scenario& stored, const AppFlags& flags);
    // Thumbnail checks to the plain lists.
    void SyncListChecks();
    // Plain list checks to the thumbnails; the thumbnail tab's mute box follows the list tab's.
    void SyncMulti();
    // Deselecting the sources keeps item 0 checked, so one source picture always stays.
    void SelectAllOrNot(Set set, bool select);

    QString sourcePath(int index) const;
    QString commercialPath(int index) const;
    QString framePath(int index) const { return frames_.value(index); }
    QString maskPath(int index) const { return masks_.value(index); }
    // The next checked source after current, wrapping; current when none is checked.
    int nextCheckedSource(int current) const;
    int selectedSourceIndex() const;
    int selectedFrame() const;
    int selectedMask() const;
    int sourceCount() const { return int(sources_.size()); }
    int commercialCount() const { return int(commercials_.size()); }
    QList<bool> sourceChecks() const;
    QList<bool> commercialChecks() const;

    // The current source picture at start-up, 480 pixels wide, for the colour corrections.
    const QImage& correctionSample() const { return correctionSample_; }
    // An item's picture as its thumbnail list shows it (a placeholder until it has arrived).
    QImage thumbnail(const char* listName, int row) const;
    ThumbnailLoader* thumbnails() const { return loader_; }
    // Event-log lines of the last SourcesInit (names that had to be renamed to be read).
    QStringList takeNotices() { return std::exchange(notices_, {}); }

signals:
    void correctionSampleChanged(const QImage& sample);

private:
    QListWidget* list(const char* name) const;
    void fill(const char* thumbs, const char* plain, const QStringList& paths, bool checkable);
    void mirror(QListWidgetItem* item, const char* to);
    void makeCorrectionSample(const QString& path);

    QWidget* root_;
    ThumbnailLoader* loader_ = nullptr;
    QStringList sources_;
    QStringList commercials_;
    QStringList frames_;
    QStringList masks_;
    QImage correctionSample_;
    QStringList notices_;
    bool mirroring_ = false;
};

} // namespace velmora
