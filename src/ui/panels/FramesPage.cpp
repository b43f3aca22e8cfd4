/*
 * Builds the frames tab: a combo for the kind of frame on top, and below it the list of photo
 * frames beside a preview of fixed size. The page only creates the controls; filling the list and
 * drawing the preview happen elsewhere, through the object names.
 */
#include "ui/panels/FramesPage.h"

#include "ui/panels/PanelKit.h"
#include "ui/panels/PicturePreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace velmora {

FramesPage::FramesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabFrame"));
    setWindowTitle(QStringLiteral("  Frames  "));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    auto* choice = new QHBoxLayout;
    choice->addWidget(kit::label(this, "Label32", QStringLiteral("Picture frame")));
    // The position in this list identifies the choice, from 0 for "No mask", the start value, to 8
    // for "Photo frame". A new entry in the middle would renumber those after it.
    choice->addWidget(kit::combo(this, "MaskBox",
                                 {"No mask", "Fragile", "Normal", "Robust", "Simple", "Simple white",
                                  "Normal white", "Firm white", "Photo frame"},
                                 0));
    choice->addStretch();
    layout->addLayout(choice);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* frames = new QVBoxLayout;
    frames->addWidget(kit::label(this, "Label53", QStringLiteral("Photo frames")));
    frames->addWidget(kit::thumbnails(this, "MultiFrame", QSize(150, 150)), 1);
    auto* note = kit::label(
        this, "Label54", QStringLiteral("Photo frames must be square and inside must be made transparent"));
    // Without wrapping the long sentence would set the least width of the whole column.
    note->setWordWrap(true);
    frames->addWidget(note);
    row->addLayout(frames, 1);

    // How a flying tile looks in the chosen frame.
    auto* preview = new PicturePreview(this, "FramePreview");
    preview->setFrameShape(QFrame::NoFrame);
    preview->setFixedSize(320, 240);
    row->addWidget(preview, 0, Qt::AlignTop);
    layout->addLayout(row, 1);
}

} // namespace velmora
