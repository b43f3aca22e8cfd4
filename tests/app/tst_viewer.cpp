/*
 * Tests the mosaic viewer in two settings: inside the main window, and alone. TestViewer builds a
 * fresh TForm1 for each test and works its buttons and boxes, which move the one viewer widget
 * between its panel and a separate ViewerForm. TestMosaViewer sets a picture and a flying tile
 * directly and compares pixels of the composed picture, of a full repaint and of the screen.
 * Windows that close are deleted later, so tests that check for their end must flush those
 * deletions first. main() runs both classes under one QApplication.
 */
#include "TestPictures.h"
#include "ui/ComViewer.h"
#include "ui/EventLog.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/TForm1.h"
#include "ui/ViewerForm.h"
#include "ui/ViewerWindowControl.h"
#include "ui/panels/ColourSwatch.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace velmora;

namespace {

using velmora::testing::noise;

// The rectangle holding every pixel where two pictures of one size differ.
QRect differing(const QImage& a, const QImage& b) {
    // Starts null, and a null rectangle united with another gives the other, so equal pictures
    // return a null one. Differences at (2, 3) and (5, 4) give QRect(2, 3, 4, 2), including pixels
    // between them that are equal. The second picture must be no smaller than the first.
    QRect out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) out |= QRect(x, y, 1, 1);
    return out;
}

// The language text counts when there is one; otherwise the form's design caption is expected.
QString textOr(const TForm1& w, int n, const char* design) {
    return w.texts().text(n).isEmpty() ? QString::fromLatin1(design) : w.texts().text(n);
}

void flushDeletes() {
    // deleteLater() waits for the event loop. Sending these events by hand deletes the objects
    // now, so a QPointer can be checked on the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestViewer : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, so it is destroyed before the data folder it uses.
    std::unique_ptr<TForm1> w_;

    ViewerWindowControl* control() const { return w_->findChild<ViewerWindowControl*>(); }
    QPushButton* showBtn() const { return w_->findChild<QPushButton*>(QStringLiteral("ShowBtn")); }
    QCheckBox* box(const char* name) const { return w_->findChild<QCheckBox*>(QLatin1String(name)); }
    QWidget* viewerPanel() const { return w_->findChild<QWidget*>(QStringLiteral("ViewerPanel")); }

private slots:
    void init() {
        messages::setSink([](messages::Kind, const QString&) { return true; });
        dir_ = std::make_unique<QTemporaryDir>();
        w_ = std::make_unique<TForm1>(dir_->path());
        w_->show();
        // Later tests compare geometry and screen state, which are settled only once the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }
    void cleanup() {
        // The window goes first, then what it left to be deleted later. The folder stays until
        // init() replaces it, so a save during destruction still finds it.
        w_.reset();
        flushDeletes();
    }

    void detachAndReattach_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("client");
        // The client width stays 640 and the height follows the picture: 640 * 1200 / 1600 = 480
        // here, 640 * 1600 / 1200 = 853 (rounded down) in the next row.
        QTest::newRow("landscape") << QSize(1600, 1200) << QSize(640, 480);
        QTest::newRow("portrait") << QSize(1200, 1600) << QSize(640, 853);
        QTest::newRow("no picture") << QSize() << QSize(640, 480); // 4:3 instead of a division by zero
    }
    void detachAndReattach() {
        QFETCH(QSize, source);
        QFETCH(QSize, client);
        // The pixels are left unset, as only the size matters. QSize() is empty and becomes a null
        // picture.
        w_->pictures().sourcePicture = source.isEmpty() ? QImage() : QImage(source, QImage::Format_RGB888);
        // Checked while attached: changes nothing, and a new window still starts normal.
        box("CBFull")->click();
        box("CBBorder")->click();

        showBtn()->click();
        QVERIFY(control()->viewerDetached());
        ViewerForm* form = control()->viewerWindow();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->size(), client);
        // The viewer itself has moved: it is the same widget, now with the form as its window, and
        // not a second one.
        QCOMPARE(w_->viewer()->window(), form);
        QCOMPARE(w_->viewer()->size(), client);
        QCOMPARE(showBtn()->text(), textOr(*w_, 136, "Attach Viewer"));
        QCOMPARE(form->windowTitle(), textOr(*w_, 135, "Velmora viewer"));
        QVERIFY(!form->isFullScreen());
        QVERIFY(!form->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // One pixel of tolerance, since centres of even and odd widths cannot coincide exactly.
        QVERIFY(qAbs(form->geometry().center().x() - w_->frameGeometry().center().x()) <= 1);

        // Clicking again off and on applies both.
        for (const char* name : {"CBFull", "CBBorder"}) {
            // Both boxes are still checked from before, so the first click clears and the second
            // sets. Each box ends checked, and this time the form exists to act on it.
            box(name)->click();
            box(name)->click();
        }
        QVERIFY(form->isFullScreen());
        QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
        // Changing window flags hides a widget in Qt, so the border change must show the form
        // again and keep it full screen.
        QVERIFY(form->isVisible());
        QCOMPARE(form->geometry(), form->screen()->geometry());
        box("CBFull")->click();
        QVERIFY(!form->isFullScreen());
        // Leaving full screen brings back the size from before, although the border is still off.
        QCOMPARE(form->size(), client);

        // The form is deleted on reattaching; the QPointer turns null then, where a plain pointer
        // would dangle.
        QPointer<ViewerForm> gone = form;
        showBtn()->click();
        flushDeletes();
        QVERIFY(!control()->viewerDetached());
        QVERIFY(!gone);
        QCOMPARE(w_->viewer()->parentWidget(), viewerPanel());
        QCOMPARE(showBtn()->text(), textOr(*w_, 86, "Detach Viewer"));
        QCOMPARE(w_->viewer()->size(), viewerPanel()->size());
    }

    // Each way back: Escape in the viewer window, closing it, closing the main window.
    void reattachRoutes_data() {
        QTest::addColumn<int>("route");
        QTest::newRow("escape") << 0;
        QTest::newRow("close viewer window") << 1;
        QTest::newRow("close main window") << 2;
    }
    void reattachRoutes() {
        QFETCH(int, route);
        showBtn()->click();
        QPointer<ViewerForm> form = control()->viewerWindow();
        // Other keys there, and Escape in the main window, leave it detached.
        QTest::keyClick(form.data(), Qt::Key_A);
        // The key goes to the main window, so Escape must be handled by the viewer window alone.
        QTest::keyClick(w_.get(), Qt::Key_Escape);
        QVERIFY(control()->viewerDetached());

        if (route == 0) QTest::keyClick(form.data(), Qt::Key_Escape);
        if (route == 1) form->close();
        if (route == 2) w_->close();
        flushDeletes();
        QVERIFY(!control()->viewerDetached());
        QVERIFY(!form);
        // The viewer has to be back in its panel before the form is deleted, because a widget is
        // destroyed together with its parent.
        QCOMPARE(w_->viewer()->parentWidget(), viewerPanel());

        // A later detachment starts from a fresh window.
        if (route != 2) {
            // Left out after route 2, where the main window itself has been closed.
            showBtn()->click();
            QVERIFY(control()->viewerWindow() && control()->viewerWindow()->isVisible());
        }
    }

    void backgroundColour_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("logged");
        QTest::newRow("named") << QColor(255, 0, 0) << QStringLiteral("clRed");
        // Traced from the right: red 255 is FF, green 128 is 80, blue 0 is 00, with a leading 00
        // byte. The row above is logged by name instead.
        QTest::newRow("hex, blue first") << QColor(255, 128, 0) << QStringLiteral("$000080FF");
    }
    void backgroundColour() {
        QFETCH(QColor, colour);
        QFETCH(QString, logged);
        auto* back = w_->findChild<ColourSwatch*>(QStringLiteral("BackCol"));
        auto* dialog = w_->findChild<QColorDialog*>(QStringLiteral("ColorDlg"));
        // Sent by hand so that whatever the first activation logs is in the list before the
        // entries are counted.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w_.get(), &activate);
        const int entries = w_->eventLog()->eventCount();

        QTest::mousePress(back, Qt::LeftButton);
        QTest::mouseRelease(back, Qt::LeftButton);
        // The dialog must open without blocking, or the test could not go on to choose a colour in
        // it.
        QVERIFY(dialog->isVisible());
        // The choice is made in the dialog before it is cancelled, so a swatch that followed the
        // current colour too early would fail here.
        dialog->setCurrentColor(colour);
        dialog->reject();
        QCOMPARE(w_->eventLog()->eventCount(), entries); // cancelled: nothing changes
        QCOMPARE(back->colour(), QColor(Qt::black));

        QTest::mousePress(back, Qt::LeftButton);
        dialog->setCurrentColor(colour);
        dialog->accept();
        QCOMPARE(w_->eventLog()->eventCount(), entries + 1);
        // Entries are numbered from 1, so with the old count in entries the new one is entries +
        // 1.
        QCOMPARE(w_->eventLog()->entry(entries + 1).text, QLatin1Char(' ') +
                                                              textOr(*w_, 152, "Viewer background colour") +
                                                              QStringLiteral(": ") + logged);
        QCOMPARE(back->colour(), colour);
        // An accepted colour goes on from the swatch to the viewer and to the ComViewer lying over
        // it.
        QCOMPARE(w_->viewer()->background(), colour);
        QCOMPARE(w_->viewer()->comViewer()->palette().color(QPalette::Window), colour);
        QCOMPARE(viewerPanel()->palette().color(QPalette::Window), QColor(Qt::black)); // its start-up colour
    }

    void stayOnTop() {
        QAction* stay = w_->menu().stayOnTop;
        stay->trigger();
        QVERIFY(stay->isChecked());
        QVERIFY(w_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Setting the flag hides the window in Qt, so the command has to show it again.
        QVERIFY(w_->isVisible());
        stay->trigger();
        QVERIFY(!w_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void comViewerLiesOverTheViewer() {
        QWidget* com = w_->findChild<QWidget*>(QStringLiteral("ComViewer"));
        QVERIFY(com);
        QVERIFY(!com->isVisible());
        // Detaching gives the viewer a new size, so the cover must follow its parent and not keep
        // its first geometry.
        showBtn()->click();
        QCOMPARE(com->parentWidget(), w_->viewer());
        // A child's geometry is in its parent's coordinates, so equality with rect() means it
        // covers the whole viewer.
        QCOMPARE(com->geometry(), w_->viewer()->rect());
    }
};

// The viewer on its own: the flying tile and landings.
class TestMosaViewer : public QObject {
    Q_OBJECT
private slots:
    // Run again with OpenGL asked for, these tests are to see that way, not the fallback.
    void initTestCase() {
        // A failure here makes Qt Test skip the rest of the class, so a fallback cannot pass for
        // an OpenGL run.
        if (qgetenv("VELMORA_PRESENTATION") == "gl") QCOMPARE(MosaViewer().presentation(), Presentation::Gl);
    }
    void tileAtMasterAlpha_data() {
        QTest::addColumn<int>("alpha");
        QTest::newRow("none") << 0;
        QTest::newRow("half") << 128;
        QTest::newRow("full") << 255;
    }
    void tileAtMasterAlpha() {
        QFETCH(int, alpha);
        MosaViewer viewer;
        viewer.resize(400, 320);
        QImage black(200, 160, QImage::Format_RGB888);
        // White over black makes each channel of the result equal to the alpha: 0, 128 or 255,
        // give or take 1 for rounding.
        black.fill(Qt::black);
        viewer.setPicture(black);
        QImage white(30, 30, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        viewer.setFlyTile(white);
        // The edges are rounded, not the size: left 50.4 to 50, right 90.4 to 90, top 60.6 to 61,
        // bottom 90.6 to 91. The tile of 30 by 30 is stretched to fit.
        viewer.setFlyRect(QRectF(50.4, 60.6, 40, 30));
        viewer.setFlyAlpha(alpha);

        const QImage composed = viewer.composed();
        QCOMPARE(composed.size(), QSize(200, 160));
        QVERIFY(qAbs(qRed(composed.pixel(70, 75)) - alpha) <= 1);
        // Edges rounded to whole pixels: the tile covers 50..89 by 61..90.
        QVERIFY(qAbs(qRed(composed.pixel(50, 61)) - alpha) <= 1);
        // One pixel left of the tile, then one above it: both must stay black.
        QCOMPARE(qRed(composed.pixel(49, 75)), 0);
        QCOMPARE(qRed(composed.pixel(70, 60)), 0);
        QCOMPARE(viewer.picture().pixel(70, 75), qRgb(0, 0, 0)); // the base picture is untouched

        const QImage shown = viewer.grab().toImage();
        // Finds the widget pixel that shows picture pixel (70, 75), as the view is larger than the
        // picture and centred.
        const QPoint centre = viewer.toWidget(QRectF(70, 75, 1, 1)).center().toPoint();
        QVERIFY(qAbs(qRed(shown.pixel(centre)) - alpha) <= 1);
        viewer.clearFly();
        QCOMPARE(qRed(viewer.grab().toImage().pixel(centre)), 0);

        // The next tile at the same place replaces the first wholly.
        QImage red(30, 30, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        viewer.setFlyTile(red);
        viewer.setFlyRect(QRectF(50.4, 60.6, 40, 30));
        viewer.setFlyAlpha(alpha);
        const QImage again = viewer.grab().toImage();
        QVERIFY(qAbs(qRed(again.pixel(centre)) - alpha) <= 1);
        // Red has no green in it, so any green here would be left over from the white tile.
        QCOMPARE(qGreen(again.pixel(centre)), 0);
    }

    // The mosaic fits at 98 percent, centred, on the background colour.
    void fitsAtViewerScale() {
        MosaViewer viewer;
        viewer.resize(1000, 800);
        viewer.setBackground(QColor(10, 20, 30));
        viewer.setPicture(QImage(2000, 1000, QImage::Format_RGB32));
        // The width decides: 98 percent of 1000 is 980, and a picture twice as wide as high is
        // then 490 high, below the limit of 784. Centring gives (1000 - 980) / 2 = 10 and (800 -
        // 490) / 2 = 155.
        QCOMPARE(viewer.pictureRect(), QRect(10, 155, 980, 490));
        // x = 5 lies in the margin left of the picture, so its unset pixels do not matter.
        QCOMPARE(viewer.grab().toImage().pixel(5, 400), qRgb(10, 20, 30));
    }

    // Frames repaint only the tile's old and new rectangles; what the screen holds after a flight
    // must still be exactly a full repaint. A large tile is painted in bands on several threads.
    void movingTileLeavesNoTrail_data() {
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("tile");
        QTest::addColumn<double>("step");
        QTest::newRow("small") << QSize(480, 360) << QSize(320, 240) << QSize(90, 70) << 1.0;
        // Half the step keeps the large tile inside the picture: in the last frame it reaches x =
        // 97.6 + 530 = 627.6 of 640.
        QTest::newRow("banded") << QSize(760, 560) << QSize(640, 480) << QSize(560, 430) << 0.5;
    }
    void movingTileLeavesNoTrail() {
        QFETCH(QSize, view);
        QFETCH(QSize, picture);
        QFETCH(QSize, tile);
        QFETCH(double, step);
        MosaViewer viewer;
        viewer.resize(view);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Noise makes a misplaced or stale pixel visible, which a plain colour would hide.
        viewer.setPicture(noise(picture, 9));
        viewer.setFlyTile(noise(tile, 4).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        for (int i = 0; i <= 24; ++i) {
            // Twelve blended frames, then thirteen opaque ones, so both ways of drawing take part
            // in one flight.
            viewer.setFlyAlpha(i < 12 ? 128 : 255); // blended, then opaque
            // The tile moves right and down while it shrinks. In the "small" row it ends at
            // (185.2, 115.4) with a size of 30 by 19.6.
            viewer.setFlyRect(QRectF(10 + i * 7.3 * step, 5 + i * 4.6 * step, tile.width() - i * 2.5 * step,
                                     tile.height() - i * 2.1 * step));
            // Each frame must really be painted. Without this, Qt would merge the updates into one
            // and no trail could arise.
            QCoreApplication::processEvents();
        }
        // A shrinking tile is drawn from a smaller copy once one is made; one more frame after
        // that, both pictures come from the same copy.
        QThreadPool::globalInstance()->waitForDone();
        viewer.setFlyRect(viewer.flyRect().translated(0.5, 0.5));
        QCoreApplication::processEvents();
        const QImage onScreen = viewer.screen()->grabWindow(viewer.winId()).toImage();
        // grab() paints the whole widget anew, while grabWindow() reads what the partial repaints
        // left. Both are brought to one format, so that only pixels count.
        QCOMPARE(onScreen.convertToFormat(QImage::Format_RGB32),
                 viewer.grab().toImage().convertToFormat(QImage::Format_RGB32));
        viewer.clearFly();
        QCoreApplication::processEvents();
        // This viewer never had a tile, so equality shows that clearing it restored every pixel.
        MosaViewer fresh;
        fresh.resize(viewer.size());
        fresh.setPicture(viewer.picture());
        QCOMPARE(viewer.screen()->grabWindow(viewer.winId()).toImage().convertToFormat(QImage::Format_RGB32),
                 fresh.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    void landingChangesOnlyItsCell() {
        MosaViewer viewer;
        viewer.resize(500, 420);
        viewer.show();
        const QImage start = noise(QSize(240, 176), 3);
        viewer.setPicture(start);
        // Grabbing now makes the viewer draw the old picture once, so the landing has something
        // already scaled to update.
        const QImage shownBefore = viewer.grab().toImage();
        const QImage composedBefore = viewer.composed();

        const QRect cell(72, 48, 24, 32);
        viewer.drawIntoPicture(noise(cell.size(), 5).convertToFormat(QImage::Format_RGB888), cell.topLeft());

        // Equality, not containment: the whole cell must change, up to its edges, and nothing
        // outside it.
        QCOMPARE(differing(composedBefore, viewer.composed()), cell);
        const QImage shownAfter = viewer.grab().toImage();
        // The cell's edges fall between widget pixels after scaling. The rectangle is rounded
        // outward and widened by one pixel, because smoothing mixes neighbouring pixels.
        const QRect onScreen = viewer.toWidget(cell).toAlignedRect().adjusted(-1, -1, 1, 1);
        QVERIFY(onScreen.contains(differing(shownBefore, shownAfter)));
        // The partly redone scaled copy is the very picture a fresh viewer shows.
        MosaViewer fresh;
        fresh.resize(viewer.size());
        fresh.setPicture(viewer.picture());
        QCOMPARE(shownAfter, fresh.grab().toImage());
    }
};

// Two test classes share this program, so it has its own main() in place of QTEST_MAIN.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;
    {
        // The block destroys the first test object, and any window it still holds, before the
        // second class starts.
        TestViewer t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestMosaViewer t;
        // qExec() returns 0 when all passed. The results are ORed, so a failure in the first class
        // is not lost when the second passes.
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_viewer.moc"
