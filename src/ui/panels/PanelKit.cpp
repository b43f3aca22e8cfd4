/*
 * Creates the standard controls for the panels, each with its parent, object name, limits and
 * starting value set in one call. The factories pass the new widget through named(), which returns
 * it with its own type, and hand back a pointer that the Qt parent owns. The order of the setters
 * matters where one clamps or rounds what a later one sets. Thumbnail lists also get a delegate
 * that evens out their cells.
 */
#include "ui/panels/PanelKit.h"

#include "ui/PlainText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>

namespace velmora::kit {

namespace {
// A null or empty name leaves the object name unset, so such a control cannot be found by name.
template <typename W> W* named(W* w, const char* name) {
    if (name && *name) w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Every thumbnail gets the whole icon box, its picture centred in it: the view sizes all cells by
// one item, so one narrow picture made every cell narrow and the others covered their neighbours'
// check boxes.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // Saved first because the base call replaces it with the real size of the item's picture.
        // With an icon size of 160 x 120, a 90 x 120 picture would otherwise give a cell only 90
        // wide.
        const QSize box = option->decorationSize; // the view's icon size
        QStyledItemDelegate::initStyleOption(option, index);
        // Items without a picture keep what the base class chose, so no empty icon box is reserved
        // for them.
        if (option->features & QStyleOptionViewItem::HasDecoration) option->decorationSize = box;
    }
};
} // namespace

QSlider* slider(QWidget* parent, const char* name, int min, int max, int value) {
    auto* s = named(new QSlider(Qt::Horizontal, parent), name);
    // The range goes before the value: a new slider ends at 99, so a starting value of 100 would
    // be cut to 99 if it were set first.
    s->setRange(min, max);
    s->setValue(value);
    s->setMinimumWidth(90);
    return s;
}

QSpinBox* spin(QWidget* parent, const char* name, int min, int max, int value) {
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(min, max);
    s->setValue(value);
    s->setAlignment(Qt::AlignRight);
    return s;
}

QDoubleSpinBox* realSpin(QWidget* parent, const char* name, double min, double max, double step, double value,
                         int decimals) {
    auto* s = named(new QDoubleSpinBox(parent), name);
    // Comes before the range and value, which are rounded to the current decimals. At the default
    // of two, 0.126 would become 0.13 even if three were asked for.
    s->setDecimals(decimals);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    s->setAlignment(Qt::AlignRight);
    return s;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    return named(Plain(new QLabel(text, parent)), name);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text, bool checked) {
    auto* c = named(new QCheckBox(text, parent), name);
    c->setChecked(checked);
    return c;
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& text, bool checked) {
    auto* r = named(new QRadioButton(text, parent), name);
    r->setChecked(checked);
    return r;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, bool enabled) {
    auto* b = named(new QPushButton(text, parent), name);
    b->setEnabled(enabled);
    return b;
}

QProgressBar* gauge(QWidget* parent, const char* name) {
    auto* g = named(new QProgressBar(parent), name);
    g->setTextVisible(false);
    g->setRange(0, 100);
    g->setValue(0);
    g->setFixedHeight(6);
    return g;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, int index) {
    auto* c = named(new QComboBox(parent), name);
    c->addItems(items);
    // Set after the items are in, since the index must exist; -1 leaves the box with no choice.
    c->setCurrentIndex(index);
    // The width follows the minimum length below and not the longest item, so long texts cannot
    // widen a panel. Callers that need more room raise that length on the returned box.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    return c;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& title) {
    return named(new QGroupBox(title, parent), name);
}

QListWidget* thumbnails(QWidget* parent, const char* name, QSize iconSize) {
    auto* l = named(new QListWidget(parent), name);
    l->setViewMode(QListView::IconMode);
    l->setIconSize(iconSize);
    l->setResizeMode(QListView::Adjust);
    // Icon mode lets the user drag items about by default; this pins them to their places.
    l->setMovement(QListView::Static);
    l->setWrapping(true);
    l->setSpacing(6);
    // The view measures one item and uses its size for all, which holds only because the delegate
    // below gives each picture the same box.
    l->setUniformItemSizes(true);
    // setItemDelegate() does not take ownership, so the list is made the parent to free it.
    l->setItemDelegate(new ThumbnailDelegate(l));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

} // namespace velmora::kit
