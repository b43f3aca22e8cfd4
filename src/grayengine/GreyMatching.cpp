/*
 * Matches greys by rank through one picture. MatchGreys gives each source cell a place in the row
 * of its own grey and fills the places, in row order, with the greys read off the library bars.
 * GreyQuality and ReconstructGreys take the matched greys from that picture, so a row's number
 * must stay the source level and GreyRed must keep meaning an empty place.
 */
#include "GreyMatching.h"

#include "GreyPixels.h"
#include "engine/RandomGenerator.h"

#include <cmath>
#include <utility>
#include <vector>

namespace velmora {

bool ShuffleApplies(const GreyHistograms& h, int distance) {
    return h.sourcePeak < 0.1f && h.libraryPeak < 0.1f && distance > 2;
}

QImage MatchGreys(const GreyHistograms& h, const QImage& libraryBars, int distance, RandomGenerator& random,
                  bool* shuffled) {
    QImage match(libraryBars.width(), GreyLevels, QImage::Format_ARGB32);
    match.fill(GreyRed);

    // Places in row order, left to right: the cells sorted by grey.
    std::vector<uint32_t*> places;
    places.reserve(std::size_t(h.cells));
    for (int g = 0; g < GreyLevels; ++g) {
        uint32_t* row = GreyRow(match, g);
        for (int c = 0; c < h.source[g]; ++c) {
            row[c] = GreyBlue;
            places.push_back(row + c);
        }
    }
    std::size_t next = 0;
    for (int g = 0; g < GreyLevels && next < places.size(); ++g) {
        const uint32_t* row = GreyRow(libraryBars, g);
        for (int c = 0; c < libraryBars.width() && next < places.size(); ++c)
            if (row[c] != GreyRed) *places[next++] = row[c];
    }
    // The rounded library bars may hold fewer places than there are cells.
    for (int g = 0; g < GreyLevels; ++g) {
        // A place still blue met no library grey and takes its row's. Alpha 0 marks it; the later
        // steps read bits 16 to 23, where the grey still stands.
        uint32_t* row = GreyRow(match, g);
        for (int c = 0; c < h.source[g]; ++c)
            if (row[c] == GreyBlue) row[c] = OpaqueGrey(g) & 0x00FFFFFFu;
    }

    const bool shuffle = ShuffleApplies(h, distance);
    if (shuffle) {
        const int width = match.width();
        // At distance 5, f runs from 1 to 6; a grey swapped at one step can move again at a later
        // one.
        for (int f = 1; f <= 2 * (distance - 2); ++f)
            for (int k = 0; k + f <= GreyLevels - 1; ++k) {
                uint32_t* row = GreyRow(match, k);
                uint32_t* other = GreyRow(match, k + f);
                for (int l = 0; l <= h.source[k] && l < width; ++l) {
                    if (row[l] == GreyRed) continue;
                    const int c = random.next(h.source[k + f]);
                    if (other[c] != GreyRed) std::swap(row[l], other[c]);
                }
            }
    }
    if (shuffled) *shuffled = shuffle;
    return match;
}

int GreyQuality(const QImage& match) {
    float sum = 0;
    int rows = 0;
    for (int g = 0; g < match.height(); ++g) {
        const uint32_t* row = GreyRow(match, g);
        qint64 reds = 0;
        int count = 0;
        for (int c = 0; c < match.width(); ++c)
            if (row[c] != GreyRed) {
                reds += (row[c] >> 16) & 0xFF;
                ++count;
            }
        if (count == 0) continue;
        const float mean = float(reds) / float(count);
        sum += std::fabs(float(g) - mean);
        ++rows;
    }
    if (rows == 0) return 100;
    // Rounded twice: a mean distance of 25.6 becomes 26, 26 / 2.56 is 10.16, and the quality is
    // 90.
    const double d = std::nearbyint(double(sum) / rows);
    return 100 - int(std::nearbyint(d / 2.56));
}

QImage ReconstructGreys(const QImage& cellPicture, const QImage& match, const GreyHistograms& h) {
    std::array<int, GreyLevels> left = h.source;
    QImage out(cellPicture.size(), QImage::Format_ARGB32);
    for (int x = 0; x < cellPicture.width(); ++x)
        for (int y = 0; y < cellPicture.height(); ++y) {
            const int g = int(GreyRow(cellPicture, y)[x] >> 8) & 0xFF;
            int grey = g;
            // left[g] counts the places not yet handed out: three cells at level g take columns 2,
            // 1 and 0. At zero or below, the cell keeps its own grey.
            if (left[g] > 0) grey = int(GreyRow(match, g)[left[g] - 1] >> 16) & 0xFF;
            GreyRow(out, y)[x] = OpaqueGrey(grey);
            --left[g];
        }
    return out;
}

} // namespace velmora
