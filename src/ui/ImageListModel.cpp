#include "ui/ImageListModel.h"

#include "live/PictureQueue.h"
#include "platform/CsvCell.h"
#include "platform/SafeWrite.h"
#include "ui/FileDate.h"

#include <QDate>
#include <QDir>

namespace velmora {

ImageListModel::ImageListModel(QObject* parent)
    : QAbstractTableModel(parent), titles_{QStringLiteral("Nr"), QStringLiteral("File name"),
                                           QStringLiteral("Shown"), QStringLiteral("Booth")} {}

// The window's queue dies before the widgets that own this model: it is not touched here.
ImageListModel::~ImageListModel() = default;

void ImageListModel::setQueue(PictureQueue* queue) {
    if (queue_) queue_->setOnChanged({});
    queue_ = queue;
    if (queue_) queue_->setOnChanged([this] { queueChanged(); });
    queueChanged();
}

void ImageListModel::queueChanged() {
    // Rows are added or dropped at the end rather than by a reset, which would also reset the
    // header's column widths; every row's text may have moved, so all of it is refreshed.
    const int rows = (queue_ ? queue_->newestPicture() : 0) + 1;
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    emit dataChanged(index(0, 0), index(rows_ - 1, 3));
}

void ImageListModel::setTitles(const QStringList& titles) {
    for (int c = 0; c < 4 && c < titles.size(); ++c)
        titles_[c] = titles.at(c);
    emit headerDataChanged(Qt::Horizontal, 0, 3);
}

QString ImageListModel::cell(int row, int column) const {
    if (!queue_ || row < 0 || row >= queue_->newestPicture() || column < 0 || column > 3) return {};
    return queue_->cellText(row + 1, column);
}

int ImageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ImageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return cell(index.row(), index.column());
}

QVariant ImageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < 4)
        return titles_.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QByteArray ImageListCsv(const ImageListModel& model) {
    QByteArray out;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << CsvCell(model.cell(r, c)); // a booth name may hold a comma or a line break
        out += cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return out;
}

QString ImageListFileName(const QDate& date) {
    return QStringLiteral("ImageList_%1.csv").arg(FileDateStamp(date));
}

QString WriteImageList(const ImageListModel& model, const QString& folder, const QDate& date,
                       QString* error) {
    // Without a documents folder the name alone would land in whatever folder is current.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(folder.isEmpty() ? ImageListFileName(date) : folder,
                                                  QStringLiteral("no documents folder"));
        return {};
    }
    const QString path = QDir(folder).filePath(ImageListFileName(date));
    return WriteFileSafely(path, ImageListCsv(model), error) ? path : QString();
}

} // namespace velmora
