/*
 * Builds two list columns of the same make and a side column with a preview, a mute box and a
 * switch button. checkList() makes a column as one widget, so the page can share its width between
 * the two evenly. The lists start empty and the buttons unconnected; other code fills and drives
 * them by object name. A second preview lies on top of the first, outside any layout.
 */
#include "ui/panels/SourceListPage.h"

#include "ui/panels/PanelKit.h"
#include "ui/panels/PicturePreview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {
// The char pointers are, in order, the label's name and text, then the names of the list and its
// two buttons. They share one type, so the compiler does not notice a swap. The returned widget
// owns everything made here.
QWidget* checkList(QWidget* parent, const char* title, const char* titleText, const char* list,
                   const char* all, const char* none) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(kit::label(column, title, QString::fromLatin1(titleText)));
    auto* box = new QListWidget(column);
    box->setObjectName(QString::fromLatin1(list));
    box->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(box, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(kit::button(column, all, QStringLiteral("Select all")));
    buttons->addWidget(kit::button(column, none, QStringLiteral("Deselect all")));
    buttons->addStretch();
    layout->addLayout(buttons);
    return column;
}
} // namespace

SourceListPage::SourceListPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSource2"));
    setWindowTitle(QStringLiteral(" Src 2 "));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    layout->addWidget(
        checkList(this, "Label15", "Photo mosaic source pictures", "SourceBox", "SelAllBtn1", "DeselAllBtn1"),
        1);
    layout->addWidget(checkList(this, "Label16", "Source files for videos and stills", "VideoBox",
                                "SelAllBtn2", "DeselAllBtn2"),
                      1);

    auto* side = new QVBoxLayout;
    auto* preview = new PicturePreview(this, "Previewer");
    // The frame's width depends on the style, so it is added on both sides to leave exactly 186 x
    // 128 inside: a frame of 1 gives 188 x 130.
    preview->setFixedSize(186 + 2 * preview->frameWidth(), 128 + 2 * preview->frameWidth());
    preview->setBackground(QColor(224, 224, 224));
    preview->setChessboard(true);
    // The player controls picture lies over the preview and matches its size.
    auto* player = new PicturePreview(preview, "PlayerImg");
    player->setFrameShape(QFrame::NoFrame);
    // Placed once by hand, which works because the preview already has its fixed size and frame. A
    // later change of either needs this call again.
    player->setGeometry(preview->contentsRect());
    // Lets the preview show through wherever the controls picture is transparent or does not
    // reach.
    player->setBackground(Qt::transparent);
    // Giving it a picture does not show it; that takes an explicit show().
    player->hide();
    side->addWidget(preview);
    side->addWidget(kit::check(this, "CBMute2", QStringLiteral(" Mute audio signal"), true));
    side->addStretch();
    side->addWidget(kit::button(this, "SwitchBtn2", QStringLiteral("Thumbnail view")));
    layout->addLayout(side);
}

} // namespace velmora
