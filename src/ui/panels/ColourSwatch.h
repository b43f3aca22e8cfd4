#pragma once

#include <QColor>
#include <QPushButton>

namespace velmora {

// A button filled with one colour: the viewer background choice.
class ColourSwatch : public QPushButton {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget* parent = nullptr, const char* name = nullptr,
                          const QColor& colour = Qt::black);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);

signals:
    void colourChanged(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

} // namespace velmora
