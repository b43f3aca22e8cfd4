/*
 * Turns a list of colours into library tables that are already ordered and indexed by brightness,
 * and offers an evenly spaced grey list to feed it.
 */
#pragma once
// Library tables made in memory, without picture files.

#include "engine/BrightnessIndex.h"
#include "engine/MosaicModel.h"

#include <QColor>
#include <QList>
#include <memory>
#include <vector>

namespace velmora::test {

// Picture k is a uniform colour colours[k - 1].
inline std::unique_ptr<LibraryTables> UniformLibrary(const QList<QColor>& colours) {
    auto lib = std::make_unique<LibraryTables>();
    lib->libraryCount = int(colours.size());
    // Pictures count from 1, so slot 0 stays a filler.
    std::vector<int> brightness(colours.size() + 1, 0);
    for (int k = 1; k <= lib->libraryCount; ++k) {
        const QColor c = colours[k - 1];
        lib->pictures[k].fileName = QStringLiteral("/lib/%1.jpg").arg(k);
        lib->pictures[k].signature.red.fill(c.red());
        lib->pictures[k].signature.green.fill(c.green());
        lib->pictures[k].signature.blue.fill(c.blue());
        // Green alone sets the brightness, so colours with equal green tie.
        brightness[k] = 100 * c.green();
    }
    OrderByBrightness(brightness.data(), *lib);
    BuildBrightnessIndex(*lib);
    return lib;
}

inline QList<QColor> GreyRamp(int count, int from = 0, int to = 255) {
    QList<QColor> out;
    for (int i = 0; i < count; ++i) {
        // Whole-number division: count 4 gives 0, 85, 170, 255. A single entry takes from, which
        // avoids dividing by zero.
        const int g = count > 1 ? from + (to - from) * i / (count - 1) : from;
        out << QColor(g, g, g);
    }
    return out;
}

} // namespace velmora::test
