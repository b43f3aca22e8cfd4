/*
 * Changes which ranked candidate each cell shows, so that repeats lie further apart or more
 * pictures appear. Every change writes the new rank to chosenRank and the picture at that rank to
 * cellPicture; the two must stay in step, as later steps read either one. Columns and rows count
 * from 1 here, and the cell number is (column - 1) * rows + row. The candidates must be ranked
 * before any engine runs. SpreadRepeats uses no random numbers, while the other two draw from the
 * generator passed in.
 */
#include "PlacementEngines.h"

#include "SortPairs.h"

#include <algorithm>
#include <cmath>

namespace velmora {

void ShuffleNumbers(int* table, int n, RandomGenerator& rng) {
    // Entry 0 is unused, hence n + 1 slots. The sort only moves the numbers about, so equal keys
    // still leave a permutation.
    std::vector<int32_t> keys(n + 1, 0), order(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        keys[i] = rng.next(n);
        order[i] = i;
    }
    SortPairs(keys.data(), order.data(), n);
    for (int i = 1; i <= n; ++i)
        table[i] = order[i];
}

int CountUsedPictures(const std::vector<int>& useCounts, int libraryCount) {
    int used = 0;
    for (int p = 1; p <= libraryCount; ++p)
        if (useCounts[p] > 0) ++used;
    return used;
}

void SpreadRepeats(const MosaicGrid& grid, CellTables& cells, ComputationTables& work) {
    const int rows = grid.rows;
    auto& table = cells.candidates;
    for (int pass = 0; pass < 15; ++pass) {
        int changes = 0;
        // Border cells are never changed, only compared with, so all eight neighbours exist
        // without a bounds check. A grid with fewer than 3 columns or rows is left as it is.
        for (int c = 2; c <= grid.columns - 1; ++c) {
            for (int r = 2; r <= rows - 1; ++r) {
                const int cell = (c - 1) * rows + r;
                bool moved = false;
                for (int u = c - 1; u <= c + 1 && !moved; ++u) {
                    for (int v = r - 1; v <= r + 1; ++v) {
                        if (u == c && v == r) continue;
                        if (work.cellPicture[(u - 1) * rows + v] != work.cellPicture[cell]) continue;
                        const int chosen = table.chosenRank(cell);
                        // Moves one rank towards the best, or from 1 to 2: a cell at rank 3 goes
                        // to 2, then 1, then 2 again. The new picture is not compared with the
                        // neighbours here; the next pass does that.
                        const int rank = chosen == 1 ? 2 : chosen - 1;
                        table.chosenRank(cell) = uint16_t(rank);
                        work.cellPicture[cell] = table.at(rank, cell);
                        ++changes;
                        moved = true;
                        break;
                    }
                }
            }
        }
        // Without a change the next pass would see the same tables and do nothing either.
        if (changes == 0) break;
    }
}

void OptimiseDistribution(const MosaicGrid& grid, CellTables& cells, ComputationTables& work,
                          RandomGenerator& rng) {
    const int columns = grid.columns, rows = grid.rows, n = grid.cellCount();
    const int ranks = 2 * cells.candidateDepth;
    auto& table = cells.candidates;
    std::vector<uint16_t> saved(n + 1);
    // Group membership by picture number; a group is the set stamped with the current centre.
    std::vector<int> stamp(MaxPictures + 1, 0);
    // Each centre gets a number of its own, so older stamps no longer match and the table need not
    // be cleared between centres.
    int centreId = 0;
    float best = 0;

    for (int radius = 2; radius <= 14; radius += 2) {
        for (int cell = 1; cell <= n; ++cell)
            saved[cell] = table.chosenRank(cell);
        int duplicates = 0;
        float distanceSum = 0;
        // Centres lie closer together than the window is wide, so windows overlap and one cell can
        // be counted under several centres. With radius 4 the step is 3 and a window spans 9
        // cells.
        const int step = radius - 1;
        for (int x = 1; x <= columns + radius; x += step) {
            for (int y = 1; y <= rows + radius; y += step) {
                ++centreId;
                const int centreCell = (x - 1) * rows + y;
                // A centre past the last cell has no picture: its group stays empty.
                if (centreCell > n) continue;
                const int centrePicture = work.cellPicture[centreCell];
                if (centrePicture >= 0 && centrePicture <= MaxPictures) stamp[centrePicture] = centreId;
                for (int u = x - radius; u <= x + radius; ++u) {
                    if (u < 1 || u > columns) continue;
                    for (int v = y - radius; v <= y + radius; ++v) {
                        if (v < 1 || v > rows || (u == x && v == y)) continue;
                        const int cell = (u - 1) * rows + v;
                        const int picture = work.cellPicture[cell];
                        if (stamp[picture] != centreId) continue;
                        ++duplicates;
                        const float d = std::sqrt(float((u - x) * (u - x) + (v - y) * (v - y)));
                        distanceSum += d;
                        // Repeats in the corners and on the rim of the square count towards the
                        // average but are not moved. With radius 2, a repeat at offset (1, 1) is
                        // 1.41 away and is moved; one at (2, 0) is exactly 2 away and stays.
                        if (!(d < float(radius))) continue;
                        const int start = table.chosenRank(cell);
                        int rank = start;
                        // Walks the ranks in a circle until a picture outside the group turns up;
                        // with 10 ranks, 9 is followed by 10 and then 1. After a full round the
                        // rank is back at start, and a random one is taken instead.
                        for (int steps = 0; steps < ranks && stamp[table.at(rank, cell)] == centreId; ++steps)
                            rank = rank % ranks + 1;
                        if (rank == start) rank = rng.next(ranks) + 1;
                        rank = std::min(rank, StoredRanks(cells.candidateDepth));
                        table.chosenRank(cell) = uint16_t(rank);
                        work.cellPicture[cell] = table.at(rank, cell);
                        // The new picture joins the group, so a later cell of this window that
                        // shows it counts as a repeat too.
                        stamp[work.cellPicture[cell]] = centreId;
                    }
                }
            }
        }
        const float average = duplicates > 0 ? distanceSum / float(duplicates) : 0.0f;
        // The average comes from distances taken as the repeats were met, before each was moved. A
        // tie keeps the pass.
        if (average >= best) {
            best = average;
        } else {
            for (int cell = 1; cell <= n; ++cell) {
                // The saved ranks are enough to undo a pass, since the pictures follow from them.
                table.chosenRank(cell) = saved[cell];
                work.cellPicture[cell] = table.at(saved[cell], cell);
            }
        }
    }
}

void ForceAllTiles(const MosaicGrid& grid, int libraryCount, int usablePictures, int minDistance,
                   CellTables& cells, ComputationTables& work, RandomGenerator& rng,
                   const EngineHooks& hooks) {
    const int n = grid.cellCount();
    const int ranks = 2 * cells.candidateDepth;
    const int stored = StoredRanks(cells.candidateDepth);
    auto& table = cells.candidates;
    rng.seedFromClock();
    std::vector<int> order(n + 1, 0);
    ShuffleNumbers(order.data(), n, rng);

    // Every cell gets a fresh random rank first, so whatever an earlier engine chose is
    // overwritten.
    std::vector<int> counts(MaxPictures + 1, 0);
    for (int cell = 1; cell <= n; ++cell) {
        // "Min. distance" may exceed the ranks a small library has.
        const int rank = std::min(rng.next(minDistance) + 1, stored);
        table.chosenRank(cell) = uint16_t(rank);
        work.cellPicture[cell] = table.at(rank, cell);
    }
    for (int cell = 1; cell <= n; ++cell)
        ++counts[work.cellPicture[cell]];
    int used = CountUsedPictures(counts, libraryCount);

    // Only pictures 1..libraryCount are counted as used, so a larger target could not be reached.
    const int wanted = std::min(usablePictures, libraryCount);
    for (int k = 1; k <= n && used < wanted; ++k) {
        const int cell = order[k];
        const int current = table.at(table.chosenRank(cell), cell);
        int i = 1;
        // Finds the best-ranked picture that no cell shows yet; i ends at ranks + 1 when all of
        // them are in use.
        while (i <= ranks && counts[table.at(i, cell)] > 0)
            ++i;
        const bool found = i <= ranks;
        const int candidate = found ? table.at(i, cell) : 0;
        if (found && candidate != current) {
            table.chosenRank(cell) = uint16_t(i);
            // A swap does not have to gain anything. If the old picture is shown 3 times it drops
            // to 2 and used grows by 1; if this was its only cell, used goes up and down again.
            work.cellPicture[cell] = candidate;
            // Counting afresh after every change gives the same figure as this bookkeeping.
            if (counts[candidate]++ == 0 && candidate >= 1 && candidate <= libraryCount) ++used;
            if (--counts[current] == 0 && current >= 1 && current <= libraryCount) --used;
        }
        // After a failed search i may lie past the stored ranks, so the table is read only within
        // them.
        const int ended = i <= stored ? table.at(i, cell) : -1;
        if (ended != current && k % 5 == 0) hooks.pump();
    }
}

} // namespace velmora
