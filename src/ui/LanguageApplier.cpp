#include "ui/LanguageApplier.h"

#include "config/LanguageFile.h"
#include "ui/EventLog.h"
#include "ui/Labels.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVariant>
#include <QWidget>
#include <optional>

namespace velmora {

namespace {

struct Caption {
    int text;
    const char* name;
};

// In the order they are applied; a name may come twice (the later text wins).
constexpr Caption Captions[] = {
    {1, "AboutVelmora1"},    {3, "CorrectBox"},
    {4, "Admin1"},           {5, "TransBox"},
    {6, "BlueLbl"},          {7, "BorderBox"},
    {7, "CBBorder"},         {8, "BrightnessLbl"},
    {9, "Label29"},          {10, "TabView"},
    {11, "CBInvert"},        {4, "TabAdmin"},
    {12, "SetFolderBtn"},    {14, "Button9"},
    {15, "CBCopy"},          {16, "CBForceGray"},
    {17, "CBMute"},          {17, "CBMute2"},
    {18, "CBStay"},          {19, "CBTrueRatio"},
    {20, "ColourBox"},       {21, "Contactinformation1"},
    {22, "ContrastLbl"},     {23, "DatePanel"},
    {24, "File1"},           {25, "FilterPanel"},
    {26, "FPSPanel"},        {27, "FullBox"},
    {27, "CBFull"},          {28, "GrayQLbl"},
    {29, "GreenLbl"},        {30, "GroupBox11"},
    {31, "GroupBox5"},       {32, "GroupBox9"},
    {33, "help1"},           {34, "InitBtn"},
    {35, "Label1"},          {36, "Label10"},
    {37, "Label11"},         {38, "Label12"},
    {39, "Label13"},         {40, "Label14"},
    {41, "Label15"},         {41, "Label51"},
    {42, "Label16"},         {42, "Label52"},
    {43, "Label17"},         {44, "Label18"},
    {46, "Label2"},          {47, "Label20"},
    {48, "Label21"},         {49, "Label22"},
    {50, "Label23"},         {51, "Label24"},
    {52, "Label25"},         {53, "Label26"},
    {54, "Label28"},         {55, "Label3"},
    {59, "Label4"},          {60, "Label5"},
    {61, "Label6"},          {62, "Label7"},
    {64, "Label9"},          {67, "LibLbl"},
    {71, "ModePanel"},       {72, "MosBtn"},
    {73, "MosPanel"},        {74, "ools1"},
    {75, "RBBooth"},         {76, "RBCopy"},
    {77, "RBInitial"},       {78, "RBSource"},
    {79, "RBVideo"},         {80, "RedLbl"},
    {81, "RefreshBtn"},      {83, "SaturationLbl"},
    {84, "Savelog1"},        {85, "Savemosaic1"},
    {86, "ShowBtn"},         {87, "SourceLbl"},
    {88, "SpecialBox"},      {89, "StartBtn"},
    {90, "StatusPanel"},     {92, "TabCol"},
    {4, "TabAdmin"},         {94, "TabLoc"},
    {95, "TabGray"},         {93, "TabPict"},
    {97, "TabLog"},          {98, "TabSource"},
    {98, "TabSource2"},      {99, nullptr},
    {109, "PanicBtn"},       {117, "Skin1"},
    {119, "ModePanel"},      {137, "Languages1"},
    {166, "Webupdate1"},     {192, "CinemaBox"},
    {193, "Label38"},        {194, "Label35"},
    {195, "Label34"},        {196, "CBVideo"},
    {197, "Label36"},        {198, "TestCinemaBtn"},
    {199, "ForceCinemaBtn"}, {221, "CorrectBox2"},
    {223, "TabCam"},         {224, "Label39"},
    {225, "Label40"},        {226, "RBInterOn"},
    {227, "RBInterOff"},     {228, "CBMirror"},
    {229, "CBSnap"},         {230, "Label37"},
    {232, "Label27"},        {233, "Label32"},
    {234, "Label41"},        {236, "SwitchBtn"},
    {237, "SwitchBtn2"},     {238, "SelAllBtn1"},
    {238, "SelAllBtn2"},     {239, "DeselAllBtn1"},
    {239, "DeselAllBtn2"},   {240, "Label53"},
    {241, "Label54"},        {242, "TabFrame"},
    {246, "ResetFilterBtn"}, {311, "Label44"},
    {312, "Label45"},        {313, "Label46"},
    {314, "Label47"},        {315, "Label48"},
    {316, "Label49"},        {317, "SceneBtn"},
    {318, "Label50"},        {319, "TabXtra"},
    {320, "RecordBtn"},      {322, "Label55"},
    {323, "TabRecord"},      {324, "Label56"},
    {325, "Label57"},        {327, "Label58"},
    {328, "RecordBox"},      {329, "AutoBox"},
    {330, "CBAutoConv"},     {331, "CBMessage"},
    {332, "ManualBtn"},
};

// Labels that carry a measured value after ": " keep it; only the word before it is translated.
bool keepsValue(const QObject* o) {
    return o->objectName() == QLatin1String("Label28") || o->objectName() == QLatin1String("GrayQLbl");
}

QString withValue(const QString& current, const QString& word) {
    const qsizetype colon = current.indexOf(QLatin1String(": "));
    return colon < 0 ? word : word + current.mid(colon);
}

void setCaption(QObject* o, const QString& text) {
    if (auto* w = qobject_cast<QWidget*>(o)) {
        // A tab page: its caption is the tab's text in the tab widget that holds it.
        for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
                const int index = tabs->indexOf(w);
                if (index >= 0) {
                    tabs->setTabText(index, text);
                    w->setWindowTitle(text); // pages carry their caption, as panels do
                    return;
                }
                break;
            }
        }
    }
    if (auto* label = qobject_cast<QLabel*>(o))
        label->setText(keepsValue(o) ? withValue(label->text(), text) : text);
    else if (auto* button = qobject_cast<QAbstractButton*>(o))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(o))
        group->setTitle(text);
    else if (auto* menu = qobject_cast<QMenu*>(o))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(o))
        action->setText(text);
    else if (auto* widget = qobject_cast<QWidget*>(o))
        widget->setWindowTitle(text); // a panel: the floating settings window takes its caption from here
}

// What setCaption would change, read back, so a control can be given its design caption again.
std::optional<QString> currentCaption(QObject* o) {
    if (auto* w = qobject_cast<QWidget*>(o)) {
        if (auto* stack = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                return tabs->tabText(tabs->indexOf(w));
    }
    if (auto* label = qobject_cast<QLabel*>(o)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(o)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(o)) return group->title();
    if (auto* menu = qobject_cast<QMenu*>(o)) return menu->title();
    if (auto* action = qobject_cast<QAction*>(o)) return action->text();
    return std::nullopt; // lists, sliders, plain panels: nothing a caption could name
}

// A translation written without blanks takes those of the design caption, which keep captions
// clear of check boxes and tab edges; one written with blanks (quoted in the file) keeps its own.
QString padLike(const QString& design, const QString& text) {
    qsizetype lead = 0;
    while (lead < design.size() && design.at(lead) == u' ')
        ++lead;
    qsizetype trail = 0;
    while (trail < design.size() - lead && design.at(design.size() - 1 - trail) == u' ')
        ++trail;
    QString out = text;
    if (!out.startsWith(u' ')) out.prepend(QString(lead, u' '));
    if (!out.endsWith(u' ')) out.append(QString(trail, u' '));
    return out;
}

constexpr char DesignCaption[] = "velmoraDesignCaption";

// Controls without a numbered text: the language's [Captions] entry, else the design caption,
// which is remembered the first time an entry replaces it so a later language can bring it back.
void applyNamedCaptions(QWidget* root, const InterfaceTexts& texts) {
    static const QStringList names = NumberedCaptionNames();
    static const QSet<QString> numbered(names.begin(), names.end());
    for (QObject* o : root->findChildren<QObject*>()) {
        const QString name = o->objectName();
        if (name.isEmpty() || numbered.contains(name)) continue;
        const QString wanted = texts.caption(name);
        QVariant design = o->property(DesignCaption);
        if (wanted.isEmpty() && !design.isValid()) continue;
        if (!design.isValid()) {
            const std::optional<QString> current = currentCaption(o);
            if (!current) continue;
            design = *current;
            o->setProperty(DesignCaption, design);
        }
        setCaption(o, wanted.isEmpty() ? design.toString() : padLike(design.toString(), wanted));
    }
}

void applyOne(QWidget* root, const char* name, const QString& text) {
    const QString objectName = QLatin1String(name);
    QList<QObject*> targets = root->findChildren<QObject*>(objectName);
    if (root->objectName() == objectName) targets.prepend(root);
    for (QObject* o : targets)
        setCaption(o, text);
}

void refill(QComboBox* box, const QStringList& items, bool keepIndex) {
    if (!box) return;
    int index = keepIndex ? box->currentIndex() : 0;
    {
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(items);
        if (index < 0 || index >= box->count()) index = box->count() > 0 ? 0 : -1;
        box->setCurrentIndex(index);
    }
    // As if the operator had picked the item: the box's handler runs once, changed or not.
    emit box->currentIndexChanged(index);
}

} // namespace

QStringList NumberedCaptionNames() {
    QStringList names;
    for (const Caption& c : Captions)
        if (c.name && !names.contains(QLatin1String(c.name))) names << QLatin1String(c.name);
    return names;
}

void ApplyCaptions(QWidget* root, const InterfaceTexts& texts) {
    if (!root) return;
    if (texts.isEmpty()) {
        applyNamedCaptions(root, texts);
        return;
    }
    for (const Caption& c : Captions) {
        const QString& text = texts.text(c.text);
        if (!c.name)
            root->window()->setWindowTitle(text);
        else if (qstrcmp(c.name, "FPSPanel") == 0)
            applyOne(root, c.name, text + QStringLiteral(" 0 fps"));
        else
            applyOne(root, c.name, text);
    }
    applyNamedCaptions(root, texts);
    // The log's titles; unlike at start-up its lines are kept.
    if (auto* grid = root->findChild<QTableView*>(QStringLiteral("EventGrid")))
        if (auto* log = qobject_cast<EventLog*>(grid->model()))
            log->setTitles(QLatin1Char(' ') + texts.text(144), QLatin1Char(' ') + texts.text(145));
    // The formatted labels just got their bare words; give them their values back.
    UpdateLabels(root, texts);
    UpdateCorrectionLabels(root, texts);
}

void RefillLists(QWidget* root, const InterfaceTexts& texts) {
    if (!root || texts.isEmpty()) return;
    auto box = [root](const char* name) { return root->findChild<QComboBox*>(QLatin1String(name)); };
    refill(box("EngineBox"), EngineItems(texts), true);
    refill(box("MaskBox"), MaskItems(texts), true);
    refill(box("FlyBox"), FlyItems(texts), true);
    refill(box("DynamicBox"), DynamicItems(texts), true);
    static const char* const scenes[] = {"SceneBox1", "SceneBox2", "SceneBox3",
                                         "SceneBox4", "SceneBox5", "SceneBox6"};
    for (int i = 0; i < 6; ++i)
        refill(box(scenes[i]), SceneItems(texts, i + 1), false);
    // The variant box offers the same choices as the last scenario box; its words follow the
    // language too, but in place: its choice is a setting and must not be reset or re-run.
    if (QComboBox* variant = box("TransparentBox")) {
        const QStringList words = SceneItems(texts, 6);
        for (int i = 0; i < variant->count() && i < words.size(); ++i)
            variant->setItemText(i, words.at(i));
    }
}

} // namespace velmora
