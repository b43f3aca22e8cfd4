#include "ui/ConsoleState.h"

#include "config/LanguageFile.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QWidget>

namespace velmora {

namespace {

constexpr int EngineFullyRandomized = 3; // its tiles are placed one by one: no rebuild blocks

QString word(const InterfaceTexts& texts, int n, const char* design) {
    const QString& t = texts.text(n);
    return t.isEmpty() ? QString::fromLatin1(design) : t;
}

template <typename T> T* find(const QWidget* root, const char* name) {
    return root->findChild<T*>(QLatin1String(name));
}

void enable(const QWidget* root, const char* name, bool on) {
    if (auto* w = find<QWidget>(root, name)) w->setEnabled(on);
}

} // namespace

void ApplyConsoleState(QWidget* root, const ConsoleState& s, const InterfaceTexts& texts) {
    if (!root) return;
    if (auto* start = find<QPushButton>(root, "StartBtn")) {
        start->setText(s.running ? word(texts, 132, "Stop Dynamics") : word(texts, 89, "Start Dynamics"));
        // A show started on a half-built mosaic would fly pictures into cells that do not exist yet.
        start->setEnabled(s.startOffered && !s.building);
    }
    enable(root, "InitBtn", !s.building);
    // The grid must not change under a running show or under the build that fills it.
    const bool geometry = !s.running && !s.building;
    for (const char* name : {"ShapeBar", "CellSpin", "AmountSpin", "SetFolderBtn"})
        enable(root, name, geometry);
    const auto* engine = find<QComboBox>(root, "EngineBox");
    enable(root, "RebuildBox", geometry && !(engine && engine->currentIndex() == EngineFullyRandomized));
    for (const char* name : {"ForceCinemaBtn", "RecordBtn"})
        enable(root, name, s.running);
    const bool mosaic = s.mosaicBuilt && !s.building;
    enable(root, "TestCinemaBtn", mosaic);
    if (auto* reset = find<QAction>(root, "PanicBtn")) reset->setEnabled(mosaic);
}

QString ModeText(bool running, const InterfaceTexts& texts) {
    return running ? word(texts, 133, "Dynamic mode") : word(texts, 111, "Static mode");
}

} // namespace velmora
