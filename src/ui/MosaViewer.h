#pragma once
// The mosaic viewer: the mosaic picture scaled to fit on the viewer's background colour.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace velmora {

class MosaViewer : public QWidget {
    Q_OBJECT
public:
    explicit MosaViewer(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    void setBackground(const QColor& colour);
    QColor background() const { return background_; }
    // Where the picture lands inside the widget.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QColor background_ = Qt::black;
};

} // namespace velmora
