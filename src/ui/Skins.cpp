/*
 * Holds a fixed table of colour sets and turns one of them into the application's palette.
 * ApplySkin picks a row through skinAt, assigns its colours to the palette roles and has
 * disabledText work out a dimmed text colour, which ContrastRatio checks against the surfaces
 * behind it. The skin names and the button face colour are read from the same table.
 */
#include "ui/Skins.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

namespace {

struct Skin {
    const char* name;
    QColor window, base, text, button, highlight;
};

// The position in this table is the skin index, also in SkinNames, and DefaultSkin points into it.
// Reordering rows changes which look a stored index gives.
const std::array<Skin, 6> skins{{
    {"Daylight", QColor(240, 240, 240), QColor(255, 255, 255), QColor(25, 25, 25), QColor(230, 230, 230),
     QColor(40, 110, 200)},
    {"Midnight", QColor(37, 37, 40), QColor(28, 28, 30), QColor(225, 225, 225), QColor(50, 50, 55),
     QColor(60, 130, 220)},
    {"Slate", QColor(54, 63, 77), QColor(42, 49, 60), QColor(226, 232, 240), QColor(66, 77, 94),
     QColor(96, 165, 250)},
    {"Forest", QColor(232, 238, 228), QColor(250, 252, 248), QColor(30, 40, 28), QColor(214, 226, 206),
     QColor(60, 130, 70)},
    {"Graphite", QColor(48, 48, 48), QColor(34, 34, 34), QColor(232, 232, 232), QColor(62, 62, 62),
     QColor(230, 126, 34)},
    {"Sand", QColor(242, 236, 224), QColor(253, 250, 244), QColor(50, 40, 30), QColor(229, 220, 202),
     QColor(176, 112, 48)},
}};

const Skin& skinAt(int index) {
    return index >= 0 && index < int(skins.size()) ? skins[std::size_t(index)] : skins[DefaultSkin];
}

// Relative luminance and contrast ratio as the usual readability guidelines define them.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Between the button face and the text: dimmer than enabled text, yet readable on the button and
// on the window (a fixed grey read poorly on the darker skins).
QColor disabledText(const Skin& s) {
    constexpr double Readable = 3.0;
    QColor mixed;
    // Moves from the button colour towards the text colour in steps of 5 percent and stops at the
    // first mix readable on both surfaces. For Graphite, 45 percent between 62 and 232 gives 138,
    // about 3.1 to 1 on the button, so the first step is taken. At 100 percent the mix is the text
    // colour itself, the result if no earlier step passes.
    for (int percent = 45; percent <= 100; percent += 5) {
        auto mix = [percent](int from, int to) { return from + (to - from) * percent / 100; };
        mixed = QColor(mix(s.button.red(), s.text.red()), mix(s.button.green(), s.text.green()),
                       mix(s.button.blue(), s.text.blue()));
        if (ContrastRatio(mixed, s.button) >= Readable && ContrastRatio(mixed, s.window) >= Readable) break;
    }
    return mixed;
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter, and the added
    // 0.05 keeps black from dividing by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QStringList SkinNames() {
    QStringList names;
    for (const Skin& s : skins)
        names << QString::fromLatin1(s.name);
    return names;
}

QColor SkinButtonFace(int index) {
    return skinAt(index).button;
}

void ApplySkin(int index) {
    const Skin& s = skinAt(index);
    // The style goes first because changing it can reset the palette. QApplication takes ownership
    // of the style object.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    p.setColor(QPalette::Window, s.window);
    p.setColor(QPalette::WindowText, s.text);
    p.setColor(QPalette::Base, s.base);
    p.setColor(QPalette::AlternateBase, s.window);
    p.setColor(QPalette::Text, s.text);
    p.setColor(QPalette::Button, s.button);
    p.setColor(QPalette::ButtonText, s.text);
    p.setColor(QPalette::ToolTipBase, s.base);
    p.setColor(QPalette::ToolTipText, s.text);
    p.setColor(QPalette::Highlight, s.highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Setting a role without a group fills the disabled group as well, so the muted colours must
    // come after the general ones.
    const QColor muted = disabledText(s);
    p.setColor(QPalette::Disabled, QPalette::Text, muted);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    p.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    QApplication::setPalette(p);
}

} // namespace velmora
