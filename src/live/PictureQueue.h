#pragma once
// The library list as the live show's picture queue: row 1 is shown next, a booth picture enters
// at the head, a shown picture moves to the end. The Images grid displays it.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace velmora {

struct QueueRow {
    int number = 0;
    QString fileName; // without folder; the file lies in the library folder
    int shown = 0;
    bool booth = false; // came in through the booth
};

class PictureQueue {
public:
    using FileExists = std::function<bool(const QString& fileName)>;

    // NewestPicture: rows 1..newestPicture() hold pictures.
    int newestPicture() const { return int(rows_.size()); }
    const QueueRow& row(int r) const { return rows_.at(std::size_t(r - 1)); }
    // The grid's text of row r (1-based), column 0..3: number, name, times shown, "x" or "".
    QString cellText(int r, int column) const;

    // Called after every change, for the grid.
    void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

    // Rows in the given order, renumbered 1..n, show counts 0. Booth pictures not yet shown stay
    // at the head in their order, whether or not the list names them; other booth marks stay with
    // their pictures.
    void refill(const QStringList& fileNames);
    // The same in a random order: each picture gets a key random(10000) and the keys ascend.
    void refillRandom(const QStringList& fileNames, const std::function<int(int)>& random);

    // A taken-in booth picture, numbered with the new newestPicture() and marked "x", joins the
    // head behind the booth pictures still waiting there (row 1 when none waits).
    void insertBoothPicture(const QString& fileName);
    // Appends the pictures that no row names yet, in the given order.
    void addMissing(const QStringList& fileNames);
    // Booth pictures queued and not yet shown.
    int unshownBoothCount() const;

    bool headIsBooth() const { return !rows_.empty() && rows_.front().booth; }

    // The row that takeNext() would show (0 when no queued file exists), without changing the queue.
    int peekNext(const FileExists& exists) const;

    struct Pick {
        bool found = false;
        QString fileName;
        bool booth = false; // IsBoothPicture
    };
    // Takes the next picture to show: rows whose file is missing are moved to the end unshown;
    // the first existing row is counted and moved to the end, so the last row is the picture
    // in flight. Nothing changes when no queued file exists.
    Pick takeNext(const FileExists& exists);

    // First row (1-based) with this file name, 0 when none.
    int findRow(const QString& fileName) const;
    // Counts a show without rotating (fly-out).
    void countShow(int r);
    // Drops the rows of a picture that cannot be read, so it is not tried again every round.
    void removeFile(const QString& fileName);

    // The default existence check: the file lies in folder.
    static FileExists inFolder(const QString& folder);

private:
    void changed() const {
        if (onChanged_) onChanged_();
    }

    std::vector<QueueRow> rows_;
    std::function<void()> onChanged_;
};

} // namespace velmora
