#include "ui/panels/ImagesPage.h"

#include "ui/ImageListModel.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora {

namespace {

constexpr int DesignWidths[] = {44, 216, 44, 44};

// The design widths are the least a column gets; a title that needs more gets it, whatever the
// language or the font.
void fitTitles(QTableView* grid) {
    const QHeaderView* header = grid->horizontalHeader();
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 6;
    for (int c = 0; c < 4; ++c) {
        const QString title = grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int wanted = header->fontMetrics().horizontalAdvance(title) + margins;
        grid->setColumnWidth(c, std::max(grid->columnWidth(c), wanted));
    }
}

// The file-name column widens to its longest name. Measured on the longest by characters only:
// the grid changes with every picture shown, and one measurement is all that costs.
void fitNames(QTableView* grid) {
    const QAbstractItemModel* model = grid->model();
    QString longest;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString name = model->index(r, 1).data().toString();
        if (name.size() > longest.size()) longest = name;
    }
    const int wanted = grid->fontMetrics().horizontalAdvance(longest + QStringLiteral("MM"));
    if (wanted > grid->columnWidth(1)) grid->setColumnWidth(1, wanted);
}

} // namespace

ImagesPage::ImagesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabPict"));
    setWindowTitle(QStringLiteral(" Images "));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    // The title row is the horizontal header, so table row r holds queue row r + 1.
    auto* grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("StringGrid"));
    auto* model = new ImageListModel(grid);
    grid->setModel(model);
    QHeaderView* header = grid->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(DesignWidths[0]);
    // A language change starts again from the design widths: a shorter title gives its room back.
    auto titles = [grid] {
        for (int c = 0; c < 4; ++c)
            grid->setColumnWidth(c, DesignWidths[c]);
        fitTitles(grid);
        fitNames(grid);
    };
    titles();
    connect(model, &QAbstractItemModel::headerDataChanged, grid, titles);
    connect(model, &QAbstractItemModel::dataChanged, grid, [grid] { fitNames(grid); });
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid);
}

} // namespace velmora
