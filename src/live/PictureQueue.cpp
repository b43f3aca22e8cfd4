#include "PictureQueue.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace velmora {

QString PictureQueue::cellText(int r, int column) const {
    const QueueRow& q = row(r);
    switch (column) {
    case 0:
        return QString::number(q.number);
    case 1:
        return q.fileName;
    case 2:
        return QString::number(q.shown);
    case 3:
        return q.booth ? QStringLiteral("x") : QString();
    default:
        return {};
    }
}

void PictureQueue::refill(const QStringList& fileNames) {
    QSet<QString> booth;
    std::vector<QueueRow> rows;
    QSet<QString> waiting;
    for (const QueueRow& q : rows_) {
        if (!q.booth) continue;
        booth.insert(q.fileName);
        // The index may predate a booth picture: one not yet shown keeps its turn.
        if (q.shown == 0 && !waiting.contains(q.fileName)) {
            waiting.insert(q.fileName);
            rows.push_back(QueueRow{0, q.fileName, 0, true});
        }
    }
    rows.reserve(rows.size() + std::size_t(fileNames.size()));
    for (const QString& name : fileNames)
        if (!waiting.contains(name)) rows.push_back(QueueRow{0, name, 0, booth.contains(name)});
    int n = 0;
    for (QueueRow& q : rows)
        q.number = ++n;
    rows_ = std::move(rows);
    changed();
}

void PictureQueue::refillRandom(const QStringList& fileNames, const std::function<int(int)>& random) {
    std::vector<std::pair<int, int>> keyed; // key, index
    keyed.reserve(std::size_t(fileNames.size()));
    for (int i = 0; i < fileNames.size(); ++i)
        keyed.emplace_back(random(10000), i);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList ordered;
    ordered.reserve(fileNames.size());
    for (const auto& k : keyed)
        ordered << fileNames.at(k.second);
    refill(ordered);
}

void PictureQueue::insertBoothPicture(const QString& fileName) {
    auto at = rows_.begin();
    while (at != rows_.end() && at->booth && at->shown == 0)
        ++at;
    rows_.insert(at, QueueRow{int(rows_.size()) + 1, fileName, 0, true});
    changed();
}

void PictureQueue::addMissing(const QStringList& fileNames) {
    QSet<QString> present;
    for (const QueueRow& q : rows_)
        present.insert(q.fileName);
    const auto before = rows_.size();
    for (const QString& name : fileNames)
        if (!present.contains(name)) {
            present.insert(name);
            rows_.push_back(QueueRow{int(rows_.size()) + 1, name, 0, false});
        }
    if (rows_.size() != before) changed();
}

int PictureQueue::unshownBoothCount() const {
    return int(
        std::count_if(rows_.begin(), rows_.end(), [](const QueueRow& q) { return q.booth && q.shown == 0; }));
}

int PictureQueue::peekNext(const FileExists& exists) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (exists(rows_[i].fileName)) return int(i) + 1;
    return 0;
}

PictureQueue::Pick PictureQueue::takeNext(const FileExists& exists) {
    const int r = peekNext(exists);
    if (r == 0) return {};
    // Missing rows go to the end in their order, then the shown row: the one in flight is last.
    std::rotate(rows_.begin(), rows_.begin() + (r - 1), rows_.end());
    std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end());
    QueueRow& shown = rows_.back();
    ++shown.shown;
    Pick pick{true, shown.fileName, shown.booth};
    changed();
    return pick;
}

int PictureQueue::findRow(const QString& fileName) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].fileName == fileName) return int(i) + 1;
    return 0;
}

void PictureQueue::countShow(int r) {
    if (r < 1 || r > newestPicture()) return;
    ++rows_[std::size_t(r - 1)].shown;
    changed();
}

void PictureQueue::removeFile(const QString& fileName) {
    const auto before = rows_.size();
    std::erase_if(rows_, [&](const QueueRow& q) { return q.fileName == fileName; });
    if (rows_.size() != before) changed();
}

PictureQueue::FileExists PictureQueue::inFolder(const QString& folder) {
    return [folder](const QString& name) {
        return !name.isEmpty() && QFileInfo(folder + QLatin1Char('/') + name).isFile();
    };
}

} // namespace velmora
