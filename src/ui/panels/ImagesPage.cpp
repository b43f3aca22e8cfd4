#include "ui/panels/ImagesPage.h"

#include "ui/ImageListModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

ImagesPage::ImagesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabPict"));
    setWindowTitle(QStringLiteral(" Images "));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    // The title row is the horizontal header, so table row r holds queue row r + 1.
    auto* grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("StringGrid"));
    grid->setModel(new ImageListModel(grid));
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int widths[] = {44, 216, 44, 44};
    for (int c = 0; c < 4; ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid);
}

} // namespace velmora
