#include "ui/panels/FramesPage.h"

#include "ui/panels/PanelKit.h"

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
    choice->addWidget(kit::combo(this, "MaskBox",
                                 {"No mask", "Fragile", "Normal", "Robust", "Simple", "Simple white",
                                  "Normal white", "Firm white", "Photo frame"},
                                 0));
    choice->addStretch();
    layout->addLayout(choice);

    layout->addWidget(kit::label(this, "Label53", QStringLiteral("Photo frames")));
    layout->addWidget(kit::thumbnails(this, "MultiFrame", QSize(150, 150)), 1);
    auto* note = kit::label(
        this, "Label54", QStringLiteral("Photo frames must be square and inside must be made transparent"));
    note->setWordWrap(true);
    layout->addWidget(note);
}

} // namespace velmora
