#pragma once
// The Images grid's model: a view of the picture queue, one row per library picture and one
// empty row after the last, as the grid has always shown it. The titles are the header.

#include <QAbstractTableModel>
#include <QStringList>

namespace velmora {

class PictureQueue;

class ImageListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ImageListModel(QObject* parent = nullptr);
    ~ImageListModel() override;

    // Takes the queue's change notification; nullptr shows an empty grid.
    void setQueue(PictureQueue* queue);
    void setTitles(const QStringList& titles);

    // The text of grid row r (0-based below the titles), column 0..3.
    QString cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void queueChanged();

    PictureQueue* queue_ = nullptr;
    QStringList titles_;
    int rows_ = 1;
};

// The grid as the image list file holds it: every row below the titles, its four cells joined by
// ",", each line ended by CR LF. Only a cell holding a comma, a quote or a line break is quoted.
QByteArray ImageListCsv(const ImageListModel& model);
// "ImageList_" + day, short month name and two-digit year + ".csv".
QString ImageListFileName(const QDate& date);
// Writes the file in folder atomically, replacing one of the same name. The path, or an empty
// string with the reason in *error.
QString WriteImageList(const ImageListModel& model, const QString& folder, const QDate& date, QString* error);

} // namespace velmora
