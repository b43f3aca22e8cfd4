#pragma once
// The tables one grey analysis fills: the two histograms, their bins and peaks, and the library
// histogram scaled to the number of cells.

#include <array>

namespace velmora {

inline constexpr int GreyLevels = 256;
inline constexpr int GreyBins = 64; // four levels each

struct GreyHistograms {
    std::array<int, GreyLevels> source{};        // cells per grey level
    std::array<int, GreyLevels> library{};       // library pictures per level
    std::array<int, GreyLevels> scaledLibrary{}; // library scaled to the number of cells
    std::array<int, GreyBins + 1> sourceBins{};  // [1..64]
    std::array<int, GreyBins + 1> libraryBins{}; // [1..64]
    float sourcePeak = 0;                        // largest bin over the cells
    float libraryPeak = 0;                       // largest bin over the pictures
    int cells = 0;
    int pictures = 0;
    int barLength = 2; // longest bar of the two histograms
};

} // namespace velmora
