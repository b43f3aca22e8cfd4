/*
 * Builds the camera tab: a large live view that takes the spare width, and beside it a column of
 * fixed width with the device, format and correction controls. Nothing here opens a camera; the
 * page only creates the named controls and their starting states.
 */
#include "ui/panels/CameraPage.h"

#include "ui/panels/PanelKit.h"
#include "ui/panels/PicturePreview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

CameraPage::CameraPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabCam"));
    setWindowTitle(QStringLiteral(" Camera "));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(12);

    auto* view = new PicturePreview(this, "CamView");
    view->setBackground(Qt::black);
    view->setCursor(Qt::PointingHandCursor);
    // A floor of 4:3 shape; a bigger window enlarges the view, since it alone has a stretch in
    // this layout.
    view->setMinimumSize(480, 360);
    layout->addWidget(view, 1);

    auto* side = new QWidget(this);
    side->setFixedWidth(250);
    auto* grid = new QGridLayout(side);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(kit::label(side, "Label39", QStringLiteral("Video camera")), 0, 0, 1, 2);
    // No entries and index -1, so nothing is selected until the list is filled. The format combo
    // starts the same way.
    grid->addWidget(kit::combo(side, "CamBox", {}, -1), 1, 0, 1, 2);
    grid->addWidget(kit::label(side, "Label40", QStringLiteral("Video format")), 2, 0, 1, 2);
    grid->addWidget(kit::combo(side, "FormatBox", {}, -1), 3, 0, 1, 2);
    // Row 4 stays empty and serves as a gap of at least 10 pixels between the choice of source and
    // the corrections.
    grid->setRowMinimumHeight(4, 10);

    // Own container so the interlace pair does not share exclusivity with other radio buttons.
    auto* interlace = new QWidget(side);
    auto* il = new QHBoxLayout(interlace);
    il->setContentsMargins(0, 0, 0, 0);
    il->addWidget(kit::radio(interlace, "RBInterOn", QStringLiteral(" ON")));
    il->addWidget(kit::radio(interlace, "RBInterOff", QStringLiteral(" OFF"), true));
    il->addStretch();
    grid->addWidget(kit::label(side, "Label37", QStringLiteral("Interlace")), 5, 0);
    grid->addWidget(interlace, 5, 1);
    grid->addWidget(kit::check(side, "CBMirror", QStringLiteral(" Flip signal")), 6, 0, 1, 2);
    grid->addWidget(kit::check(side, "CBSnap", QStringLiteral(" Snapshot (sec)")), 7, 0);
    grid->addWidget(kit::spin(side, "SnapEdit", 10, 300, 60), 7, 1, Qt::AlignLeft);
    // The empty row 8 takes the spare height, so the controls stay together at the top.
    grid->setRowStretch(8, 1);
    layout->addWidget(side);
}

} // namespace velmora
