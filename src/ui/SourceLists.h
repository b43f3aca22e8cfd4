#pragma once
// The source-picture and commercial lists: thumbnails (MultiSource, MultiVideo) and the plain
// check lists (SourceBox, VideoBox) that mirror their check marks.

#include "config/AppSettings.h"

#include <QObject>
#include <QStringList>

class QListWidget;
class QWidget;

namespace velmora {

class RandomGenerator;
struct AppFlags;
struct FolderSet;

class SourceLists : public QObject {
    Q_OBJECT
public:
    explicit SourceLists(QWidget* root);

    // Reads both folders once; every item checked, the current ones chosen at random.
    void SourcesInit(const FolderSet& folders, AppFlags& flags, RandomGenerator& random);
    void RestoreSelection(const AppSettings::Scenario& stored, AppFlags& flags);
    void StoreSelection(AppSettings::Scenario& stored, const AppFlags& flags);
    void SyncListChecks();

    QString sourcePath(int index) const;
    // The next checked source after current, wrapping; current when none is checked.
    int nextCheckedSource(int current) const;
    int selectedSourceIndex() const;
    int sourceCount() const { return sources_.size(); }
    QList<bool> sourceChecks() const;

private:
    QListWidget* list(const char* name) const;
    void fill(const char* thumbs, const char* plain, const QStringList& paths);

    QWidget* root_;
    QStringList sources_;
    QStringList commercials_;
};

} // namespace velmora
