/*
 * Exercises the lists of source pictures, commercials, frames and masks, together with their
 * thumbnails, the small preview player and the image list with its export. Most tests fill a
 * temporary Folder, open a whole window on it and then act on the widgets or call the panel's
 * click handlers directly. Check marks are mirrored between the thumbnail and text lists at once,
 * but which item is current is settled when the mouse is released, so tests that change marks from
 * code call releaseOver() afterwards. Thumbnails arrive from the loader later; tests that need
 * them wait on arrived().
 */
#include "TurnedClip.h"
#include "ui/EventLog.h"
#include "ui/ImageListModel.h"
#include "ui/OperatorMessages.h"
#include "ui/PlayerControls.h"
#include "ui/SourceLists.h"
#include "ui/SourcesPanel.h"
#include "ui/TForm1.h"
#include "ui/ThumbnailLoader.h"
#include "ui/panels/PicturePreview.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <sys/stat.h>

using namespace velmora;

namespace {

// A directory tree for one test, removed at its end. File names given to its functions are
// relative to it, and missing parent folders are made on the way.
struct Folder {
    QTemporaryDir dir;

    QString path(const QString& sub) const { return dir.filePath(sub); }

    // The ending of the file name chooses the image format.
    void picture(const QString& file, QColor colour, QSize size = {64, 48}) const {
        QDir().mkpath(QFileInfo(path(file)).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(path(file)));
    }

    void bytes(const QString& file, const QByteArray& data) const {
        QDir().mkpath(QFileInfo(path(file)).absolutePath());
        QFile f(path(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // Settings pointing at the sources and commercials here; temporary and documents folders too.
    void settings(const QString& extra = {}) const {
        // The text in "extra" lands behind the two paths and so still belongs to the [Settings]
        // section.
        bytes(QStringLiteral("data/Settings/Velmora.ini"),
              QStringLiteral("[Settings]\r\nSource path=%1\r\nVideo path=%2\r\n%3")
                  .arg(path(QStringLiteral("sources")), path(QStringLiteral("commercials")), extra)
                  .toUtf8());
        // These variables keep what the program writes inside this test's folder. They hold for
        // the whole process, so settings() must run before the window is made, or the window would
        // use the folders of an earlier test.
        qputenv("TEMP", path(QStringLiteral("temp")).toUtf8());
        qputenv("HOME", path(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("home/.config")).toUtf8());
        QDir().mkpath(path(QStringLiteral("home/Documents")));
    }

    QString data() const { return path(QStringLiteral("data")); }
};

// Three sources, a still and two videos (one named in capitals), two frames and three masks.
void standardFolder(const Folder& f) {
    f.picture(QStringLiteral("sources/a.jpg"), Qt::red);
    f.picture(QStringLiteral("sources/b.png"), Qt::green);
    f.picture(QStringLiteral("sources/c.bmp"), Qt::blue);
    f.picture(QStringLiteral("commercials/still.jpg"), Qt::yellow);
    // The content is no video at all, which is enough wherever only the name decides.
    f.bytes(QStringLiteral("commercials/clip.avi"), "not a video");
    f.bytes(QStringLiteral("commercials/LOUD.AVI"), "not a video");
    f.picture(QStringLiteral("data/Frames/f1.png"), Qt::white, {100, 100});
    f.picture(QStringLiteral("data/Frames/f2.png"), Qt::gray, {100, 100});
    for (const char* m : {"m1.png", "m2.png", "m3.png"})
        f.picture(QStringLiteral("data/Masks/") + QLatin1String(m), Qt::black);
    f.settings();
}

QListWidget* listOf(TForm1& w, const char* name) {
    return w.findChild<QListWidget*>(QLatin1String(name));
}

// The check marks in row order, for comparing a whole list at once.
QList<bool> checks(QListWidget* l) {
    QList<bool> out;
    for (int i = 0; i < l->count(); ++i)
        out << (l->item(i)->checkState() == Qt::Checked);
    return out;
}

// Counts the items whose real thumbnail has come. An icon alone proves nothing, since a
// placeholder stands there first.
int arrived(QListWidget* l) {
    int n = 0;
    for (int i = 0; i < l->count(); ++i)
        n += l->item(i)->data(ThumbnailLoader::ReadyRole).toBool() ? 1 : 0;
    return n;
}

// Changing a check mark from code sends no mouse event, so the release that settles the choice is
// sent by hand; the events it queues are then handled at once.
void releaseOver(QListWidget* l) {
    QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QCoreApplication::processEvents();
}

SourcesPanel* panelOf(TForm1& w) {
    return w.findChild<SourcesPanel*>(QStringLiteral("SourcesPanel"));
}

// Where the style puts a list item's check box and picture, in the option the view and its
// delegate make for the item (as for painting and clicks; both protected, reached through their classes).
struct ItemParts {
    QRect box;
    QRect picture;
};
ItemParts partsOf(QListWidget* list, int row) {
    struct View : QListWidget {
        using QListWidget::initViewItemOption;
    };
    struct Delegate : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    };
    // The option goes through the same two hands as for painting: first the view fills it, then
    // the delegate adds the item's own check mark and icon. The derived structs only make the
    // protected functions reachable; no object of them is ever made.
    const QModelIndex index = list->model()->index(row, 0);
    QStyleOptionViewItem option;
    (list->*&View::initViewItemOption)(&option);
    // The item's rectangle has to be set before the style is asked, because the parts are placed
    // within it.
    option.rect = list->visualRect(index);
    auto* delegate = qobject_cast<QStyledItemDelegate*>(list->itemDelegateForIndex(index));
    // With another kind of delegate both rectangles stay empty, and the size check on the picture
    // then fails.
    if (!delegate) return {};
    (delegate->*&Delegate::initStyleOption)(&option, index);
    const QStyle* style = list->style();
    return {style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list),
            style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, list)};
}

} // namespace

class TestSources : public QObject {
    Q_OBJECT
    QList<QPair<messages::Kind, QString>> told_;

private slots:
    // A fixed locale, so that month names and the like do not depend on the machine running the
    // tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void init() {
        // Messages are gathered for each test alone.
        told_.clear();
        messages::setSink([this](messages::Kind kind, const QString& text) {
            told_ << qMakePair(kind, text);
            return true;
        });
    }

    void startupFillsEveryList() {
        Folder f;
        standardFolder(f);
        TForm1 w(f.data());
        QCOMPARE(listOf(w, "MultiSource")->count(), 3);
        QCOMPARE(listOf(w, "SourceBox")->item(1)->text(), QStringLiteral("b.png"));
        // At the first start every source is checked.
        QCOMPARE(checks(listOf(w, "SourceBox")), QList<bool>(3, true));
        QCOMPARE(listOf(w, "VideoBox")->count(), 3);
        QCOMPARE(w.flags().commercialCount, 3);
        QCOMPARE(listOf(w, "MultiFrame")->count(), 2);
        QCOMPARE(listOf(w, "MultiMask")->count(), 3);
        QVERIFY(w.sourceLists()->selectedFrame() >= 0);
        const int mask = w.sourceLists()->selectedMask();
        QVERIFY2(mask >= 0 && mask <= 1, "the last mask is never chosen first");
        // The correction sample is the current source, 480 wide.
        QCOMPARE(w.sourceLists()->correctionSample().size(), QSize(480, 360));
        // Which source is current at the start is left open, so the colour decides: the middle of
        // the sample is red exactly when the current one is a.jpg. The sample's size above is the
        // 64 x 48 picture enlarged 7.5 times.
        const bool redIsCurrent = w.flags().currentSourceIndex == 0; // a.jpg
        QCOMPARE(w.sourceLists()->correctionSample().pixelColor(240, 180).red() > 240, redIsCurrent);
    }

    // A name that is not UTF-8 is renamed readable and listed; a FIFO or a dangling link with a
    // commercial's name is not listed, so nothing ever waits on it.
    void oddCommercialEntries() {
        Folder f;
        standardFolder(f);
        const QByteArray dir = QFile::encodeName(f.path(QStringLiteral("commercials")));
        QFile raw;
        // The byte e9 by itself is not valid UTF-8, and a QString could not carry it to the disk
        // unchanged. The file is therefore opened by its raw bytes, and the handle closes together
        // with the QFile.
        QVERIFY(raw.open(::fopen((dir + "/caf\xe9.jpg").constData(), "w"), QIODevice::WriteOnly,
                         QFileDevice::AutoCloseHandle));
        QImage still(32, 24, QImage::Format_RGB32);
        still.fill(Qt::cyan);
        QVERIFY(still.save(&raw, "JPG"));
        raw.close();
        // Opening a FIFO for reading waits until someone writes to it, and here nobody does; a
        // program that tried would hang.
        QCOMPARE(::mkfifo((dir + "/pipe.mp4").constData(), 0600), 0);
        QVERIFY(QFile::link(f.path(QStringLiteral("commercials/gone.jpg")),
                            f.path(QStringLiteral("commercials/dangling.jpg"))));
        TForm1 w(f.data());
        QStringList names;
        for (int i = 0; i < listOf(w, "VideoBox")->count(); ++i)
            names << listOf(w, "VideoBox")->item(i)->text();
        // The order shows that capitals do not count in sorting: LOUD.AVI stands between clip.avi
        // and still.jpg.
        QCOMPARE(names, (QStringList{QStringLiteral("caf\u00e9.jpg"), QStringLiteral("clip.avi"),
                                     QStringLiteral("LOUD.AVI"), QStringLiteral("still.jpg")}));
        QVERIFY(QFileInfo::exists(f.path(QStringLiteral("commercials/caf\u00e9.jpg"))));
        bool logged = false;
        // The log's rows count from 1.
        for (int row = 1; row <= w.eventLog()->eventCount(); ++row)
            logged |= w.eventLog()->entry(row).text.contains(QStringLiteral("renamed"));
        QVERIFY(logged);
    }

    void checksFollowBothWays_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("thumbnail to list") << "MultiSource"
                                           << "SourceBox";
        QTest::newRow("list to thumbnail") << "SourceBox"
                                           << "MultiSource";
        QTest::newRow("commercial thumbnail to list") << "MultiVideo"
                                                      << "VideoBox";
        QTest::newRow("commercial list to thumbnail") << "VideoBox"
                                                      << "MultiVideo";
    }
    void checksFollowBothWays() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        Folder f;
        standardFolder(f);
        TForm1 w(f.data());
        auto* source = w.findChild<QListWidget*>(from);
        auto* target = w.findChild<QListWidget*>(to);
        // Unchecking the middle row of three also shows that the mark lands on the same row of the
        // other list. No mouse release is needed for this.
        source->item(1)->setCheckState(Qt::Unchecked);
        QCOMPARE(checks(target), (QList<bool>{true, false, true}));
        source->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(checks(target), QList<bool>(3, true));
    }

    void muteBoxesStayTogether() {
        Folder f;
        standardFolder(f);
        TForm1 w(f.data());
        auto* mute = w.findChild<QCheckBox*>(QStringLiteral("CBMute"));
        auto* mute2 = w.findChild<QCheckBox*>(QStringLiteral("CBMute2"));
        // The new state is the opposite of the partner's, so the two differ for a moment and one
        // has to follow.
        mute2->setChecked(!mute->isChecked());
        QCOMPARE(mute->isChecked(), mute2->isChecked());
        mute->setChecked(!mute->isChecked());
        QCOMPARE(mute2->isChecked(), mute->isChecked());
    }

    void selectAndDeselectAll_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<bool>>("expected");
        // Deselecting leaves the first source checked, because a show needs at least one;
        // commercials may all be off.
        QTest::newRow("deselect sources keeps picture 0") << "DeselAllBtn1"
                                                          << "MultiSource" << QList<bool>{true, false, false};
        QTest::newRow("select sources") << "SelAllBtn1"
                                        << "MultiSource" << QList<bool>(3, true);
        QTest::newRow("deselect commercials") << "DeselAllBtn2"
                                              << "MultiVideo" << QList<bool>(3, false);
        QTest::newRow("select commercials") << "SelAllBtn2"
                                            << "MultiVideo" << QList<bool>(3, true);
    }
    void selectAndDeselectAll() {
        QFETCH(QString, button);
        QFETCH(QString, list);
        QFETCH(QList<bool>, expected);
        Folder f;
        standardFolder(f);
        TForm1 w(f.data());
        auto* thumbs = w.findChild<QListWidget*>(list);
        thumbs->item(2)->setCheckState(Qt::Unchecked); // a starting point that differs from both ends
        w.findChild<QPushButton*>(button)->click();
        QCOMPARE(checks(thumbs), expected);
        // The text list beside the thumbnails must end up the same, whichever pair the row names.
        QCOMPARE(checks(w.findChild<QListWidget*>(list == QLatin1String("MultiSource")
                                                      ? QStringLiteral("SourceBox")
                                                      : QStringLiteral("VideoBox"))),
                 expected);
        // The buttons give no warning, not even when no commercial is left.
        QVERIFY(told_.isEmpty());
    }

    void uncheckingEverySourceWarnsAndChecksTheFirst() {
        Folder f;
        standardFolder(f);
        TForm1 w(f.data());
        auto* thumbs = listOf(w, "MultiSource");
        // The checks shrink step by step: with 0 and 1 left the current source is 0, with only 1
        // left it moves to 1, and with none left the operator is warned and source 0 is checked
        // again.
        thumbs->item(2)->setCheckState(Qt::Unchecked);
        releaseOver(thumbs);
        QCOMPARE(w.flags().currentSourceIndex, 0); // the first checked one
        thumbs->item(0)->setCheckState(Qt::Unchecked);
        releaseOver(thumbs);
        QCOMPARE(w.flags().currentSourceIndex, 1);
        thumbs->item(1)->setCheckState(Qt::Unchecked);
        // Nothing is said while the mark changes; the warning belongs to the release.
        QVERIFY(told_.isEmpty());
        releaseOver(thumbs);
        QCOMPARE(told_.size(), 1);
        QCOMPARE(told_.first().first, messages::Kind::Warning);
        QCOMPARE(told_.first().second, w.texts().text(150) + QLatin1Char('\n') + w.texts().text(151));
        QCOMPARE(checks(thumbs), (QList<bool>{true, false, false}));
        // The repair is mirrored into the text list too.
        QCOMPARE(checks(listOf(w, "SourceBox")), (QList<bool>{true, false, false}));
        QCOMPARE(thumbs->currentRow(), 0);
        QCOMPARE(w.flags().currentSourceIndex, 0);
    }

    void commercialChecksPickTheCurrentOne() {
        Folder f;
        standardFolder(f);
        TForm1 w(f.data());
        QSignalSpy none(panelOf(w), &SourcesPanel::noCommercialChecked);
        auto* thumbs = listOf(w, "MultiVideo");
        thumbs->item(0)->setCheckState(Qt::Unchecked);
        thumbs->item(1)->setCheckState(Qt::Unchecked);
        releaseOver(thumbs);
        // The first two are off, so the current commercial moves on to the last one still checked,
        // without a message.
        QCOMPARE(w.flags().currentCommercialIndex, 2);
        QVERIFY(told_.isEmpty());
        thumbs->item(2)->setCheckState(Qt::Unchecked);
        releaseOver(thumbs);
        // Unlike the sources, no commercial is checked again: the index becomes -1, the signal
        // goes out once and the operator is told once.
        QCOMPARE(w.flags().currentCommercialIndex, -1);
        QCOMPARE(none.count(), 1);
        QCOMPARE(told_.size(), 1);
        QCOMPARE(told_.first().second, w.texts().text(153) + QLatin1Char('\n') + w.texts().text(154));
    }

    void emptySourceFolderGivesNoWarning() {
        Folder f;
        // The folder exists but holds nothing. A release over the empty list finds no checked
        // source either, yet there is nothing to warn about.
        QDir().mkpath(f.path(QStringLiteral("sources")));
        f.settings();
        TForm1 w(f.data());
        QCOMPARE(w.flags().sourceCount, 0);
        releaseOver(listOf(w, "MultiSource"));
        QVERIFY(told_.isEmpty());
        QVERIFY(w.sourceLists()->correctionSample().isNull());
    }

    void listClicksPreviewAndDoubleClicksLoad() {
        Folder f;
        standardFolder(f);
        TForm1 w(f.data());
        SourcesPanel* panel = panelOf(w);
        auto* videos = listOf(w, "VideoBox");
        auto* player = w.findChild<QWidget*>(QStringLiteral("PlayerImg"));
        // The preview of an unreadable video borrows its picture from the thumbnail list, so all
        // thumbnails must have come first.
        QTRY_COMPARE(arrived(listOf(w, "MultiVideo")), 3);
        // Rows are looked up by name, so the test does not rest on the sorting of the list.
        const int clip = videos->findItems(QStringLiteral("clip.avi"), Qt::MatchExactly)
                             .first()
                             ->listWidget()
                             ->row(videos->findItems(QStringLiteral("clip.avi"), Qt::MatchExactly).first());
        const int loud = videos->row(videos->findItems(QStringLiteral("LOUD.AVI"), Qt::MatchExactly).first());
        panel->SourceBoxClick(videos, clip);
        QVERIFY(!player->isHidden());
        // An unreadable video shows the film icon, as the thumbnail list holds it.
        QCOMPARE(w.findChild<PicturePreview*>(QStringLiteral("Previewer"))->picture().size(),
                 ThumbnailCache::Size);
        // A video named in capitals is a video too; a still has no player.
        panel->SourceBoxClick(videos, loud);
        QVERIFY(!player->isHidden());
        panel->SourceBoxClick(
            videos, videos->row(videos->findItems(QStringLiteral("still.jpg"), Qt::MatchExactly).first()));
        QVERIFY(player->isHidden());
        // The same handler serves both text lists; it tells them apart by the list it is given.
        panel->SourceBoxClick(listOf(w, "SourceBox"), 0);
        QVERIFY(player->isHidden());

        QSignalSpy opened(panel, &SourcesPanel::previewOpen);
        // Double-clicking a still opens no player, so no signal comes. The two videos raise the
        // count to 1 and then 2.
        panel->VideoBoxDoubleClick(
            videos->row(videos->findItems(QStringLiteral("still.jpg"), Qt::MatchExactly).first()));
        QCOMPARE(opened.count(), 0);
        panel->VideoBoxDoubleClick(loud);
        QCOMPARE(opened.count(), 1);
        panel->VideoBoxDoubleClick(clip);
        QCOMPARE(opened.count(), 2);
        QCOMPARE(opened.last().first().toString(), f.path(QStringLiteral("commercials/clip.avi")));
        // The state follows the request and not the file: clip.avi holds no video, and the player
        // still counts as playing right after the double click.
        QCOMPARE(panel->player(), SourcesPanel::Player::Playing);

        auto* start = w.findChild<QPushButton*>(QStringLiteral("StartBtn"));
        // Enabled by hand, so that it can be seen whether a double click on a source switches it
        // off.
        start->setEnabled(true);
        // While the show runs, a double click must not change the source. (before + 1) % 3 always
        // names another one than the current, so an ignored click cannot be mistaken for a loaded
        // one.
        w.flags().dynamicsRunning = true;
        const int before = w.flags().currentSourceIndex;
        panel->SourceBoxDoubleClick((before + 1) % 3);
        QCOMPARE(w.flags().currentSourceIndex, before);
        QVERIFY(start->isEnabled());
        w.flags().dynamicsRunning = false;
        // With the show at rest the same click loads the picture and disables the start button.
        panel->SourceBoxDoubleClick(2);
        QCOMPARE(w.flags().currentSourceIndex, 2);
        QVERIFY(!start->isEnabled());
        QCOMPARE(w.flags().sourcePicturePath, f.path(QStringLiteral("sources/c.bmp")));
    }

    void previewPlaysAVideoToItsEnd() {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty()) QSKIP("no ffmpeg program");
        Folder f;
        standardFolder(f);
        QProcess make;
        // Makes 0.6 seconds of plain red at 25 frames a second, 15 frames in 4:3, short enough to
        // play to the end. The capital ending again has to count as a video.
        make.start(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "color=c=red:s=320x240:r=25:d=0.6", "-c:v",
                            "mpeg4", "-y", f.path(QStringLiteral("commercials/AD.MP4"))});
        QVERIFY(make.waitForFinished(30000) && make.exitCode() == 0);
        TForm1 w(f.data());
        SourcesPanel* panel = panelOf(w);
        auto* videos = listOf(w, "VideoBox");
        auto* preview = w.findChild<PicturePreview*>(QStringLiteral("Previewer"));
        panel->VideoBoxDoubleClick(
            videos->row(videos->findItems(QStringLiteral("AD.MP4"), Qt::MatchExactly).first()));
        QCOMPARE(panel->player(), SourcesPanel::Player::Playing);
        // The end pauses the player and shows the idle controls; the last frame stays, fitted to the view.
        QTRY_COMPARE_WITH_TIMEOUT(panel->player(), SourcesPanel::Player::Paused, 15000);
        // Picture 0 shows the controls at rest.
        QCOMPARE(panel->playerPicture(), 0);
        const QImage shown = preview->picture();
        QVERIFY(shown.width() <= preview->width() && shown.height() <= preview->height());
        // For 4:3, width * 3 equals height * 4. Fitting to the view rounds to whole pixels, and
        // one pixel shifts the difference by 3 or 4, so up to 6 is allowed.
        QVERIFY(qAbs(shown.width() * 3 - shown.height() * 4) <= 6); // 4:3 kept
        const QColor centre = shown.pixelColor(shown.rect().center());
        // Compression changes the red a little, so the colour is only held to limits.
        QVERIFY2(centre.red() > 200 && centre.green() < 60, qPrintable(centre.name()));
        emit w.stopVideoRequested(); // the preview's workers end with the window
    }

    // A phone's video turned by its display matrix stands upright in the preview, at its upright
    // proportions, and in its thumbnail.
    void turnedVideoStandsUprightInPreviewAndThumbnail() {
        if (turned::ffmpeg().isEmpty()) QSKIP("no ffmpeg program");
        Folder f;
        standardFolder(f);
        const QString clip = f.path(QStringLiteral("commercials/phone.mp4"));
        QString error;
        QVERIFY2(turned::Make(clip, {96, 64}, 0.6, &error), qPrintable(error));
        // The stored pictures stay 96 x 64; only the matrix in the file says that they are to be
        // turned.
        QVERIFY(turned::SetMatrix(clip, {0, 1, -1, 0})); // a quarter clockwise
        TForm1 w(f.data());
        SourcesPanel* panel = panelOf(w);
        auto* videos = listOf(w, "VideoBox");
        const int row = videos->row(videos->findItems(QStringLiteral("phone.mp4"), Qt::MatchExactly).first());
        auto* preview = w.findChild<PicturePreview*>(QStringLiteral("Previewer"));
        panel->VideoBoxDoubleClick(row);
        QTRY_COMPARE_WITH_TIMEOUT(panel->player(), SourcesPanel::Player::Paused, 15000);
        const QImage shown = preview->picture();
        // Upright the clip is 64 x 96, so width * 3 equals height * 2, with the same room for
        // rounding. A preview that ignored the turn would be wider than high and fail by far.
        QVERIFY2(qAbs(shown.width() * 3 - shown.height() * 2) <= 6,
                 qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
        // The corners tell a turn the right way from one the wrong way, which has the same
        // proportions.
        QCOMPARE(turned::Corners(shown), QStringLiteral("BR/WG"));
        emit w.stopVideoRequested();

        const QImage thumbnail = ThumbnailCache::make(clip);
        // The upright 64 x 96 is fitted into the thumbnail's 150 pixels of height: 64 * 150 / 96 =
        // 100 wide.
        QCOMPARE(thumbnail.size(), QSize(100, 150));
        QCOMPARE(turned::Corners(thumbnail), QStringLiteral("BR/WG"));
    }

    // A narrow first thumbnail (the film icon of a video that cannot be read) once made every cell
    // that narrow: the wider thumbnails after it covered their neighbours' check boxes.
    void everyThumbnailCellShowsItsCheckBox_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("commercials") << "MultiVideo";
        QTest::newRow("sources") << "MultiSource";
    }
    void everyThumbnailCellShowsItsCheckBox() {
        QFETCH(QString, list);
        Folder f;
        // The names begin with "a-" so that the narrow item comes first in either list; the other
        // pictures follow as b.jpg to e.jpg.
        f.bytes(QStringLiteral("commercials/a-broken.avi"), "not a video");
        f.picture(QStringLiteral("sources/a-narrow.png"), Qt::red, {30, 150});
        // Usual wide shapes, an upright one and a very narrow one, 1:5, so that the cells cannot
        // be even by chance.
        const QList<QSize> shapes{{400, 300}, {400, 225}, {300, 400}, {60, 300}};
        for (int i = 0; i < shapes.size(); ++i) {
            const QString name = QStringLiteral("%1.jpg").arg(QChar('b' + i));
            f.picture(QStringLiteral("commercials/") + name, Qt::yellow, shapes[i]);
            f.picture(QStringLiteral("sources/") + name, Qt::green, shapes[i]);
        }
        f.settings();
        TForm1 w(f.data());
        auto* thumbs = w.findChild<QListWidget*>(list);
        // Laid out with every thumbnail in place, as at a start that reads them from the cache.
        QTRY_COMPARE_WITH_TIMEOUT(arrived(thumbs), thumbs->count(), 20000);
        QCOMPARE(ThumbnailCache::make(f.path(QStringLiteral("commercials/a-broken.avi"))),
                 ThumbnailCache::filmIcon());
        w.resize(1600, 1000);
        w.show();
        auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl3"));
        // The list has to lie on the page in front, or it would not be laid out and its rectangles
        // would say nothing.
        pages->setCurrentWidget(w.findChild<QWidget*>(QStringLiteral("TabSource")));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<QRect> cells;
        for (int row = 0; row < thumbs->count(); ++row)
            cells << thumbs->visualItemRect(thumbs->item(row));
        for (int row = 0; row < thumbs->count(); ++row) {
            const ItemParts parts = partsOf(thumbs, row);
            // Put together for the failure message, which shows where cell and box really were.
            const QString where = QStringLiteral("item %1: cell %2,%3 %4x%5, box at %6,%7")
                                      .arg(row)
                                      .arg(cells[row].x())
                                      .arg(cells[row].y())
                                      .arg(cells[row].width())
                                      .arg(cells[row].height())
                                      .arg(parts.box.x())
                                      .arg(parts.box.y());
            // The space for the picture is the full thumbnail size in every row, however narrow
            // the picture itself is; this keeps the boxes in line.
            QCOMPARE(parts.picture.size(), ThumbnailCache::Size);
            QVERIFY2(cells[row].contains(parts.picture), qPrintable(where));
            QVERIFY2(cells[row].contains(parts.box) && !parts.box.intersects(parts.picture),
                     qPrintable(where));
            // Each cell is compared with every other one, since an overlap can come from the row
            // above as well as from the item beside it.
            for (int other = 0; other < thumbs->count(); ++other)
                QVERIFY2(other == row || !cells[other].intersects(cells[row]), qPrintable(where));
        }
    }

    void videoThumbnailIsItsFirstFrame() {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty()) QSKIP("no ffmpeg program");
        QTemporaryDir dir;
        const QString clip = dir.filePath(QStringLiteral("red.avi"));
        QProcess make;
        make.start(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "color=c=red:s=320x240:d=1", "-c:v", "mjpeg",
                            "-y", clip});
        QVERIFY(make.waitForFinished(30000) && make.exitCode() == 0);
        // Made directly by the cache class, without a window or loader, so only the reading of the
        // video is tested.
        const QImage thumbnail = ThumbnailCache::make(clip);
        QCOMPARE(thumbnail.size(), ThumbnailCache::Size);
        // The middle of a 200 x 150 thumbnail.
        const QColor centre = thumbnail.pixelColor(100, 75);
        QVERIFY2(centre.red() > 200 && centre.green() < 60 && centre.blue() < 60, qPrintable(centre.name()));
    }

    void playerZones_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("zone");
        // The rows probe both sides of each edge. Across the row, x = 44 is still outside the stop
        // button while 70 belongs to it; the pause button ends before 140. Downwards, 90 is above
        // the buttons, 92 and 119 are on them and 120 is below. These limits differ in which side
        // they include, so a changed comparison shows up here.
        QTest::newRow("stop") << QPoint(60, 100) << int(PlayerZone::Stop);
        QTest::newRow("above the row") << QPoint(60, 90) << int(PlayerZone::None);
        QTest::newRow("stop's left edge is out") << QPoint(44, 100) << int(PlayerZone::None);
        QTest::newRow("stop's right edge is in") << QPoint(70, 100) << int(PlayerZone::Stop);
        QTest::newRow("play") << QPoint(90, 92) << int(PlayerZone::Play);
        QTest::newRow("row's end is out") << QPoint(90, 120) << int(PlayerZone::None);
        QTest::newRow("pause") << QPoint(139, 119) << int(PlayerZone::Pause);
        QTest::newRow("pause's right edge is out") << QPoint(140, 100) << int(PlayerZone::None);
    }
    void playerZones() {
        QFETCH(QPoint, at);
        QFETCH(int, zone);
        QCOMPARE(int(PlayerZoneAt(at.x(), at.y())), zone);
    }

    void playerButtonsDriveThePreview() {
        Folder f;
        standardFolder(f);
        TForm1 w(f.data());
        SourcesPanel* panel = panelOf(w);
        QSignalSpy stopped(panel, &SourcesPanel::previewStop);
        auto* player = w.findChild<QWidget*>(QStringLiteral("PlayerImg"));
        // This point lies just above the buttons, so the click must leave the closed player
        // closed.
        QTest::mouseClick(player, Qt::LeftButton, {}, QPoint(60, 90));
        QCOMPARE(panel->player(), SourcesPanel::Player::Closed);
        auto* videos = listOf(w, "VideoBox");
        // Play takes the current row of the list, so a row has to be chosen before the click.
        videos->setCurrentRow(
            videos->row(videos->findItems(QStringLiteral("clip.avi"), Qt::MatchExactly).first()));
        QTest::mouseClick(player, Qt::LeftButton, {}, QPoint(90, 100)); // play opens the chosen item
        QCOMPARE(panel->player(), SourcesPanel::Player::Playing);
        // The picture number follows the state: 2 while playing, 3 when paused and 0 after a stop.
        QCOMPARE(panel->playerPicture(), 2);
        QTest::mouseClick(player, Qt::LeftButton, {}, QPoint(120, 100));
        QCOMPARE(panel->player(), SourcesPanel::Player::Paused);
        QCOMPARE(panel->playerPicture(), 3);
        QTest::mouseClick(player, Qt::LeftButton, {}, QPoint(60, 100));
        // A stop is passed on once, even from the paused state.
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(panel->playerPicture(), 0);
    }

    void switchButtonsShowOneTabAndAreStored() {
        Folder f;
        standardFolder(f);
        {
            // The inner block closes this window before the second one is opened, so the second
            // can know the choice only from the settings file.
            TForm1 w(f.data());
            auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl3"));
            auto* thumbs = w.findChild<QWidget*>(QStringLiteral("TabSource"));
            auto* lists = w.findChild<QWidget*>(QStringLiteral("TabSource2"));
            w.findChild<QPushButton*>(QStringLiteral("SwitchBtn"))->click();
            QVERIFY(!pages->isTabVisible(pages->indexOf(thumbs)));
            QVERIFY(pages->isTabVisible(pages->indexOf(lists)));
            QCOMPARE(pages->currentWidget(), lists);
            QVERIFY(w.WriteSettingsFile());
        }
        QFile ini(f.path(QStringLiteral("data/Settings/Velmora.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // 0 stands for the text lists, the page that was just switched to.
        QVERIFY(ini.readAll().contains("Sourceview=0"));
        ini.close();
        TForm1 w(f.data());
        auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl3"));
        QVERIFY(pages->isTabVisible(pages->indexOf(w.findChild<QWidget*>(QStringLiteral("TabSource2")))));
        QVERIFY(!pages->isTabVisible(pages->indexOf(w.findChild<QWidget*>(QStringLiteral("TabSource")))));
        // The button on the other page leads back to the thumbnails.
        w.findChild<QPushButton*>(QStringLiteral("SwitchBtn2"))->click();
        QCOMPARE(pages->currentWidget(), w.findChild<QWidget*>(QStringLiteral("TabSource")));
    }

    void imagesGridShowsTheQueueAndExports() {
        Folder f;
        standardFolder(f);
        TForm1 w(f.data());
        auto* grid = w.findChild<QTableView*>(QStringLiteral("StringGrid"));
        auto* model = panelOf(w)->imageList();
        QCOMPARE(grid->model(), model);
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QLatin1Char(' ') + w.texts().text(124));
        LibraryTables& library = w.mosaic().library;
        // The library is filled by hand instead of being read from a folder; its pictures count
        // from 1, so slot 0 stays unused.
        library.libraryCount = 3;
        const QStringList names = {"p1.jpg", "p2.jpg", "p3.jpg"};
        for (int i = 1; i <= 3; ++i)
            library.pictures[std::size_t(i)].fileName = f.path(QStringLiteral("lib/") + names.at(i - 1));
        // The queue shown in the grid is set up on this signal, so the library has to be filled
        // before it.
        emit w.mosaicShown();
        QCOMPARE(model->rowCount(), 4); // one empty row after the last
        QStringList shown;
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(model->cell(r, 0), QString::number(r + 1));
            QCOMPARE(model->cell(r, 2), QStringLiteral("0"));
            shown << model->cell(r, 1);
        }
        // The queue may hold the pictures in a mixed order, so the names are sorted before they
        // are compared; only the running numbers are checked row by row.
        shown.sort();
        QCOMPARE(shown, names);
        QCOMPARE(grid->columnWidth(1), 216); // rows added without resetting the header

        const QString path = panelOf(w)->ExportImageList();
        const QString expectedName = ImageListFileName(QDate::currentDate());
        QCOMPARE(path, f.path(QStringLiteral("home/Documents/")) + expectedName);
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        // Three pictures and the empty row make four lines. As the last one is ended too,
        // splitting at the line feeds leaves an empty fifth piece.
        QCOMPARE(lines.size(), 5); // four lines, each ended by CR LF
        QCOMPARE(lines.at(0), QStringLiteral("1,%1,0,\r").arg(model->cell(0, 1)).toUtf8());
        // The empty last row is exported as well, as bare commas.
        QCOMPARE(lines.at(3), QByteArray(",,,\r"));
        QCOMPARE(told_.size(), 1);
        QCOMPARE(told_.first().first, messages::Kind::Information);
        QCOMPARE(told_.first().second, w.texts().text(110) + QStringLiteral(": ") + path);

        // Later changes of the queue show at once, the booth mark included.
        w.pictureQueue().insertBoothPicture(QStringLiteral("booth.jpg"));
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->data(model->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("x"));
        QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("4"));

        // A booth name with a comma, a quote and a line break stays in its own cell of its own row.
        w.pictureQueue().insertBoothPicture(QStringLiteral("a,\"b\"\nc.jpg"));
        const QString again = panelOf(w)->ExportImageList();
        QFile csv2(again);
        QVERIFY(csv2.open(QIODevice::ReadOnly));
        const QByteArray text = csv2.readAll();
        // The line break inside the name is a bare line feed, while rows end in CR LF. Counting
        // the pairs therefore counts the rows, and a name that broke its row apart would change
        // the sum.
        QCOMPARE(text.count("\r\n"), model->rowCount());
        // A cell with such characters is put in quotes, and each quote within it is doubled.
        QVERIFY(text.contains(",\"a,\"\"b\"\"\nc.jpg\",0,x\r\n"));
    }

    void imageListNamesAndFailures() {
        QCOMPARE(ImageListFileName(QDate(2026, 12, 14)), QStringLiteral("ImageList_14Dec26.csv"));
        // The day always has two digits, so 5 March 2027 becomes 05Mar27.
        QCOMPARE(ImageListFileName(QDate(2027, 3, 5)), QStringLiteral("ImageList_05Mar27.csv"));
        ImageListModel empty;
        QTemporaryDir dir;
        QString error;
        // A folder that does not exist is not created: the path comes back empty and the error
        // text is filled.
        QVERIFY(WriteImageList(empty, dir.filePath(QStringLiteral("missing")), QDate(2026, 12, 14), &error)
                    .isEmpty());
        QVERIFY(!error.isEmpty());
        // An empty folder name is refused as well. Joined to the file name it would otherwise lead
        // into the current directory, which the next check rules out.
        QVERIFY(WriteImageList(empty, QString(), QDate(2026, 12, 14), &error).isEmpty());
        QVERIFY(!QFile::exists(QStringLiteral("ImageList_14Dec26.csv")));
        // An existing file of the same name is replaced whole.
        QFile old(dir.filePath(QStringLiteral("ImageList_14Dec26.csv")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the new content, so that leftovers of the old file would show.
        old.write(QByteArray(1000, 'z'));
        old.close();
        const QString path = WriteImageList(empty, dir.path(), QDate(2026, 12, 14), &error);
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        // A list without pictures still has its one empty row, so the whole file is five bytes.
        QCOMPARE(again.readAll(), QByteArray(",,,\r\n"));
    }

    void exportFailureIsReportedWithoutInformation() {
        Folder f;
        standardFolder(f);
        // settings() made this folder, so it must be removed after standardFolder() and before the
        // export.
        QDir(f.path(QStringLiteral("home/Documents"))).removeRecursively();
        TForm1 w(f.data());
        QVERIFY(panelOf(w)->ExportImageList().isEmpty());
        // One message only, of the kind Error: a failed export must not also be told as done.
        QCOMPARE(told_.size(), 1);
        QCOMPARE(told_.first().first, messages::Kind::Error);
    }

    // 200 pictures: the window is built before any thumbnail has reached the list, the icons
    // arrive afterwards, and the next start reads every one from the cache.
    void thumbnailsArriveLaterAndAreCached() {
        Folder f;
        // The numbers have leading zeros, so sorting by name gives p007.jpg row 7, which is used
        // below. Each picture has a hue of its own.
        for (int i = 0; i < 200; ++i)
            f.picture(QStringLiteral("sources/p%1.jpg").arg(i, 3, 10, QLatin1Char('0')),
                      QColor::fromHsv(i, 200, 200));
        QDir().mkpath(f.path(QStringLiteral("commercials")));
        f.settings();
        {
            TForm1 w(f.data());
            auto* thumbs = listOf(w, "MultiSource");
            QCOMPARE(thumbs->count(), 200);
            // Counted straight after the window is made, before this test lets any events run; the
            // last item shows that a row has an icon even so.
            QVERIFY(arrived(thumbs) < 200);
            QVERIFY(!thumbs->item(199)->icon().isNull()); // a placeholder meanwhile
            QTRY_COMPARE_WITH_TIMEOUT(arrived(thumbs), 200, 60000);
            const ThumbnailCache& cache = w.sourceLists()->thumbnails()->cache();
            // The first start finds nothing stored, so all 200 are made and none is read.
            QCOMPARE(cache.madeCount(), 200);
            QCOMPARE(cache.readCount(), 0);
            const QImage first = w.sourceLists()->thumbnail("MultiSource", 0);
            QCOMPARE(first.size(), ThumbnailCache::Size);
            const QColor centre = first.pixelColor(100, 75), expected = QColor::fromHsv(0, 200, 200);
            // The picture went through JPEG, so the three channels together may be off by less
            // than 24.
            QVERIFY(qAbs(centre.red() - expected.red()) + qAbs(centre.green() - expected.green()) +
                        qAbs(centre.blue() - expected.blue()) <
                    24);
        }
        // A changed picture is made again; the others come from the cache.
        f.picture(QStringLiteral("sources/p007.jpg"), Qt::black, {80, 40});
        // The first window is closed by now; this one has a cache object of its own, whose
        // counters start from 0.
        TForm1 w(f.data());
        auto* thumbs = listOf(w, "MultiSource");
        QTRY_COMPARE_WITH_TIMEOUT(arrived(thumbs), 200, 60000);
        const ThumbnailCache& cache = w.sourceLists()->thumbnails()->cache();
        // 199 unchanged pictures are read back and only the replaced one is made, so the cache
        // notices a new file under an old name.
        QCOMPARE(cache.readCount(), 199);
        QCOMPARE(cache.madeCount(), 1);
        // The new picture is 80 x 40. Small ones are enlarged until they meet the 200 x 150 limit,
        // here 2.5 times to 200 x 100, with their proportions kept. It also proves that the old
        // thumbnail was not used.
        QCOMPARE(w.sourceLists()->thumbnail("MultiSource", 7).size(), QSize(200, 100));
    }
};

QTEST_MAIN(TestSources)
#include "tst_sources.moc"
