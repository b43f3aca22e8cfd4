#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>

namespace velmora {

// Shows one picture scaled to fit, centred, keeping its proportions (never enlarged past the view).
class PicturePreview : public QFrame {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget* parent = nullptr, const char* name = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // An invalid colour (the default) follows the skin's base colour.
    void setBackground(const QColor& colour);
    QColor background() const { return background_; }
    // Transparent parts of a picture show a chessboard instead of the background colour.
    void setChessboard(bool on);

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    QColor background_;
    bool chessboard_ = false;
};

} // namespace velmora
