// OpenGL asked for where no context can be made: the viewer paints without it, saying so once.

#include "ui/MosaViewer.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

using namespace velmora;

class TestPresentationFallback : public QObject {
    Q_OBJECT
private slots:
    void rasterWithoutGl() {
        const QRegularExpression line(QStringLiteral("no OpenGL context"));
        // The expected warning is swallowed once, and the test fails if it never comes. The next
        // line makes a further match a failure, so two viewers must produce exactly one warning
        // between them.
        QTest::ignoreMessage(QtWarningMsg, line);
        QTest::failOnWarning(line);
        MosaViewer first;
        MosaViewer second;
        QCOMPARE(first.presentation(), Presentation::Raster);
        QCOMPARE(second.presentation(), Presentation::Raster);

        first.resize(400, 300);
        first.setBackground(QColor(10, 20, 30));
        // Twice as wide as high in a 4:3 viewer, so the corner pixel checked below lies outside
        // the picture and shows the background.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(qRgb(200, 150, 100));
        first.setPicture(picture);
        const QImage shown = first.grab().toImage();
        QCOMPARE(shown.pixel(first.pictureRect().center()), qRgb(200, 150, 100));
        QCOMPARE(shown.pixel(2, 2), qRgb(10, 20, 30));
    }
};

int main(int argc, char** argv) {
    // Both variables must be set before QApplication is constructed, since it picks its platform
    // plugin then; hence a handwritten main.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VELMORA_PRESENTATION", "gl");
    QApplication app(argc, argv);
    TestPresentationFallback t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_presentationfallback.moc"
