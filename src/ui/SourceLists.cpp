#include "ui/SourceLists.h"

#include "engine/RandomGenerator.h"
#include "platform/Folders.h"
#include "ui/AppState.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>

namespace velmora {

namespace {

QStringList filesWithExtensions(const QString& folder, const QStringList& extensions) {
    if (folder.isEmpty()) return {};
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << QStringLiteral("*.") + e;
    QDir dir(folder);
    QStringList paths;
    const QStringList names =
        dir.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        paths << dir.filePath(name);
    return paths;
}

QList<bool> checksOf(const QListWidget* list) {
    QList<bool> checks;
    if (list)
        for (int i = 0; i < list->count(); ++i)
            checks << (list->item(i)->checkState() == Qt::Checked);
    return checks;
}

void setChecks(QListWidget* list, const QList<bool>& checks) {
    if (!list) return;
    for (int i = 0; i < list->count() && i < checks.size(); ++i)
        list->item(i)->setCheckState(checks.at(i) ? Qt::Checked : Qt::Unchecked);
}

} // namespace

SourceLists::SourceLists(QWidget* root) : QObject(root), root_(root) {}

QListWidget* SourceLists::list(const char* name) const {
    return root_->findChild<QListWidget*>(QLatin1String(name));
}

void SourceLists::fill(const char* thumbs, const char* plain, const QStringList& paths) {
    for (QListWidget* l : {list(thumbs), list(plain)}) {
        if (!l) continue;
        l->clear();
        for (const QString& path : paths) {
            auto* item = new QListWidgetItem(QFileInfo(path).fileName(), l);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            item->setToolTip(path);
        }
    }
}

void SourceLists::SourcesInit(const FolderSet& folders, AppFlags& flags, RandomGenerator& random) {
    sources_ = filesWithExtensions(folders.sourceFolder, {"jpg", "bmp", "jpeg", "png"});
    fill("MultiSource", "SourceBox", sources_);
    flags.sourceCount = sources_.size();
    flags.currentSourceIndex = sources_.isEmpty() ? -1 : random.next(flags.sourceCount);
    if (auto* l = list("MultiSource"); l && flags.currentSourceIndex >= 0)
        l->setCurrentRow(flags.currentSourceIndex);

    commercials_ = filesWithExtensions(folders.commercialsFolder, {"jpg", "bmp", "avi", "mpg", "wmv"});
    fill("MultiVideo", "VideoBox", commercials_);
    flags.commercialCount = commercials_.size();
    flags.currentCommercialIndex = commercials_.isEmpty() ? -1 : random.next(flags.commercialCount);
    if (auto* l = list("MultiVideo"); l && flags.currentCommercialIndex > 0)
        l->setCurrentRow(flags.currentCommercialIndex);
    SyncListChecks();
}

void SourceLists::RestoreSelection(const AppSettings::Scenario& stored, AppFlags& flags) {
    const RestoredSelection r =
        velmora::RestoreSelection(stored.sources, stored.commercials, sources_.size(), commercials_.size());
    setChecks(list("MultiSource"), r.sourceChecks);
    flags.currentSourceIndex = r.currentSourceIndex;
    if (auto* l = list("MultiSource")) l->setCurrentRow(r.currentSourceIndex);
    setChecks(list("MultiVideo"), r.commercialChecks);
    flags.currentCommercialIndex = r.currentCommercialIndex;
    if (auto* l = list("MultiVideo"); l && r.selectCommercial()) l->setCurrentRow(r.currentCommercialIndex);
    SyncListChecks();
}

void SourceLists::StoreSelection(AppSettings::Scenario& stored, const AppFlags& flags) {
    stored.sources = StoreSourceSelection(checksOf(list("MultiSource")), flags.currentSourceIndex);
    stored.commercials = StoreCommercialSelection(checksOf(list("MultiVideo")));
    SyncListChecks();
}

void SourceLists::SyncListChecks() {
    setChecks(list("SourceBox"), checksOf(list("MultiSource")));
    setChecks(list("VideoBox"), checksOf(list("MultiVideo")));
}

QString SourceLists::sourcePath(int index) const {
    return sources_.value(index);
}

int SourceLists::nextCheckedSource(int current) const {
    const QList<bool> checks = sourceChecks();
    const int n = int(checks.size());
    for (int step = 1; step <= n; ++step) {
        const int i = ((current < 0 ? -1 : current) + step) % n;
        if (checks.at(i)) return i;
    }
    return current;
}

int SourceLists::selectedSourceIndex() const {
    const QListWidget* l = list("MultiSource");
    return l ? l->currentRow() : -1;
}

QList<bool> SourceLists::sourceChecks() const {
    return checksOf(list("MultiSource"));
}

} // namespace velmora
