/*
 * Builds two group boxes side by side: a grid of recording options and a column of conversion
 * options. The constructor sets only starting values; it lists no codecs, starts no recording and
 * connects no button. Other code fills and reads the controls through their object names.
 */
#include "ui/panels/RecordingsPage.h"

#include "ui/panels/PanelKit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {

RecordingsPage::RecordingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabRecord"));
    setWindowTitle(QStringLiteral(" Recordings "));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);

    auto* details = kit::group(this, "RecordBox", QStringLiteral(" Recording details"));
    auto* grid = new QGridLayout(details);
    grid->setColumnStretch(1, 1);
    grid->addWidget(kit::label(details, "Label55", QStringLiteral("Available codecs in system")), 0, 0);
    // Starts with no items and no choice, so currentIndex() is -1 until the box is filled.
    auto* codecs = kit::combo(details, "CodecBox", {}, -1);
    // Replaces the 12 characters set by kit::combo(), as the width does not grow with the items
    // added later.
    codecs->setMinimumContentsLength(24);
    grid->addWidget(codecs, 0, 1);
    grid->addWidget(kit::label(details, "Label56", QStringLiteral("Recording file name")), 1, 0);
    // The kit has no factory for line edits, so the object name is set by hand.
    auto* name = new QLineEdit(QStringLiteral("Recording.avi"), details);
    name->setObjectName(QStringLiteral("RecordName"));
    grid->addWidget(name, 1, 1);
    grid->addWidget(kit::label(details, "Label57", QStringLiteral("Frame rate")), 2, 0);
    // The alignment keeps the spin box at its natural width; without it the box would fill the
    // stretching column.
    grid->addWidget(kit::spin(details, "RateBox", 10, 50, 24), 2, 1, Qt::AlignLeft);
    grid->addWidget(kit::label(details, "Label58", QStringLiteral("Duration")), 3, 0);
    grid->addWidget(kit::spin(details, "Duration", 0, 600, 0), 3, 1, Qt::AlignLeft);
    // The groups share the width 3 to 2, and the top alignment stops them from growing to the
    // page's full height.
    layout->addWidget(details, 3, Qt::AlignTop);

    auto* conversion = kit::group(this, "AutoBox", QStringLiteral(" Movie conversion to X.264"));
    auto* cl = new QVBoxLayout(conversion);
    cl->addWidget(kit::check(conversion, "CBAutoConv", QStringLiteral(" Auto-convert using ffmpeg")));
    cl->addWidget(kit::check(conversion, "CBMessage", QStringLiteral(" Show message when completed")));
    cl->addWidget(kit::button(conversion, "ManualBtn", QStringLiteral("Manual Conversion")), 0,
                  Qt::AlignLeft);
    layout->addWidget(conversion, 2, Qt::AlignTop);
}

} // namespace velmora
