#pragma once
// The mosaic's data model: plain tables with fixed capacities, allocated once by their owner and
// passed by reference. Tables are indexed from 1; entry 0 is unused (or 0 for the pair sort).

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

inline constexpr int MaxPictures = 5000;
inline constexpr int MaxCells = 7500;
inline constexpr int SignatureBlocks = 9;

// 3 x 3 blocks of mean red, green and blue, 0..255 each.
struct Signature {
    std::array<int, SignatureBlocks> red{};
    std::array<int, SignatureBlocks> green{};
    std::array<int, SignatureBlocks> blue{};
};

struct LibraryPicture {
    QString fileName; // full path
    Signature signature;
    // False when the analysis could not read the picture: its zero signature would win every
    // dark cell, so it takes no cell. Kept in memory only; the index file has no place for it.
    bool readable = true;
};

struct LibraryTables {
    int libraryCount = 0;
    int newestPicture = 0;
    std::vector<LibraryPicture> pictures = std::vector<LibraryPicture>(MaxPictures + 1);
    std::vector<int> brightnessOrder = std::vector<int>(MaxPictures + 1);  // position -> picture
    std::vector<int> sortedBrightness = std::vector<int>(MaxPictures + 1); // position -> 0..25500
    std::array<int, 256> brightnessIndex{};                                // level -> first position
};

struct MosaicGrid {
    int cellWidth = 0;
    int cellHeight = 0;
    int columns = 0;
    int rows = 0;
    int mosaicWidth = 0;
    int mosaicHeight = 0;
    float cellAspect = 0.67f;
    int sourceWidth = 0;
    int sourceHeight = 0;

    int cellCount() const { return columns * rows; }
    // Cells run column by column from 1.
    int cellColumn(int cell) const { return (cell - 1) / rows; }
    int cellRow(int cell) const { return (cell - 1) % rows; }
};

// Row 0 holds each cell's chosen rank, row r (1..5000) its rank-r candidate; the column is the cell.
class CandidateTable {
public:
    static constexpr int Rows = MaxPictures + 1;
    static constexpr int Columns = MaxCells + 1;

    CandidateTable() : data_(std::size_t(Rows) * Columns, 0) {}
    uint16_t& at(int rank, int cell) { return data_[std::size_t(rank) * Columns + cell]; }
    uint16_t at(int rank, int cell) const { return data_[std::size_t(rank) * Columns + cell]; }
    uint16_t& chosenRank(int cell) { return at(0, cell); }
    uint16_t* row(int rank) { return data_.data() + std::size_t(rank) * Columns; }
    const uint16_t* row(int rank) const { return data_.data() + std::size_t(rank) * Columns; }

private:
    std::vector<uint16_t> data_;
};

struct CellTables {
    CandidateTable candidates;
    int candidateDepth = 0; // K; each cell has 2K ranked candidates
    std::array<uint8_t, MaxCells + 1> cellVisible{};
};

struct TPlaced {
    QString fileName;
    int column = 0;
    int row = 0;
    int phase = 0;
    int angle = 0;
    int cell = 0;
    bool hidden = false;
};

using PlacementList = std::vector<TPlaced>; // MaxCells + 1 entries, index 0 unused

inline PlacementList makePlacementList() {
    return PlacementList(MaxCells + 1);
}

struct SignatureSlots {
    Signature target;
    int targetBrightness = 0;
    int targetMeanRed = 0;
    int targetMeanGreen = 0;
    int targetMeanBlue = 0;
    Signature newPicture;
};

} // namespace velmora
