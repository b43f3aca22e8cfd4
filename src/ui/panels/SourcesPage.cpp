/*
 * Stacks two captioned thumbnail lists over a row with a mute box and a switch button. Both lists
 * start empty and have the same stretch, so they share the page's spare height equally. Nothing is
 * connected or filled here; other code does that by object name.
 */
#include "ui/panels/SourcesPage.h"

#include "ui/ThumbnailCache.h"
#include "ui/panels/PanelKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace velmora {

SourcesPage::SourcesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSource"));
    setWindowTitle(QStringLiteral("  Sources  "));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // Shown at the size they are made, so the operator can tell similar pictures apart.
    layout->addWidget(kit::label(this, "Label51", QStringLiteral("Photo mosaic source pictures")));
    layout->addWidget(kit::thumbnails(this, "MultiSource", ThumbnailCache::Size), 1);
    layout->addWidget(kit::label(this, "Label52", QStringLiteral("Source files for videos and stills")));
    layout->addWidget(kit::thumbnails(this, "MultiVideo", ThumbnailCache::Size), 1);

    auto* bottom = new QHBoxLayout;
    // Starts muted, like CBMute2 on SourceListPage. They are two separate boxes, and neither
    // constructor ties one to the other.
    bottom->addWidget(kit::check(this, "CBMute", QStringLiteral(" Mute audio signal"), true));
    bottom->addStretch();
    bottom->addWidget(kit::button(this, "SwitchBtn", QStringLiteral("List view")));
    layout->addLayout(bottom);
}

} // namespace velmora
