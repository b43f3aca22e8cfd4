/*
 * Fills a fixed-width column once, in the constructor, through a single vertical layout: check
 * boxes, a framed preview, a size caption and the main buttons, with a stretch that pushes the
 * exit button to the bottom. No signal is connected and no pointer kept here, so the object names
 * are the handle by which other code reaches these controls.
 */
#include "ui/panels/LeftPanel.h"

#include "ui/panels/PanelKit.h"
#include "ui/panels/PicturePreview.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

LeftPanel::LeftPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LeftPanel"));
    setFixedWidth(Width);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    // One per row: the language texts ("Borderless viewer") do not fit side by side.
    layout->addWidget(kit::check(this, "CBBorder", QStringLiteral(" Borderless")));
    layout->addWidget(kit::check(this, "CBFull", QStringLiteral(" Full screen")));

    auto* viewPanel = new QFrame(this);
    viewPanel->setObjectName(QStringLiteral("ViewPanel"));
    viewPanel->setFrameShape(QFrame::StyledPanel);
    auto* viewLayout = new QVBoxLayout(viewPanel);
    viewLayout->setContentsMargins(2, 2, 2, 2);
    auto* source = new PicturePreview(viewPanel, "SourceImg");
    source->setFrameShape(QFrame::NoFrame);
    source->setBackground(Qt::white);
    // Width 265 less two margins of 8 and two of 2 leaves 245, and 245 * 3 / 4 is about 184, so a
    // change of Width needs a new height here.
    source->setFixedHeight(184); // 4:3 of the panel's inner width
    viewLayout->addWidget(source);
    layout->addWidget(viewPanel);

    auto* size = kit::label(this, "Label28", QStringLiteral("Mosaic size (pixels): 1024 x 768"));
    size->setAlignment(Qt::AlignCenter);
    layout->addWidget(size);
    layout->addSpacing(6);

    // Entries with false start greyed out and stay so until other code enables them.
    const struct {
        const char* name;
        const char* text;
        bool enabled;
    } buttons[] = {
        {"MosBtn", "Show Controls", true},       {"ShowBtn", "Detach Viewer", true},
        {"InitBtn", "Initiate Mosaic", true},    {"StartBtn", "Start Dynamics", false},
        {"RecordBtn", "Start Recording", false},
    };
    for (const auto& b : buttons) {
        auto* button = kit::button(this, b.name, QString::fromLatin1(b.text), b.enabled);
        button->setMinimumHeight(34);
        layout->addWidget(button);
    }
    layout->addStretch();
    layout->addWidget(kit::button(this, "Button9", QStringLiteral("Exit")));
}

} // namespace velmora
