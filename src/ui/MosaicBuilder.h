#pragma once
// Builds a mosaic from the shared tables: library analysis, grid, matching, composition.

#include <QObject>

namespace velmora {

class TForm1;

class MosaicBuilder : public QObject {
    Q_OBJECT
public:
    explicit MosaicBuilder(TForm1* window);
    // False when the library analysis stopped the build (for example an empty library).
    bool initiate();

private:
    TForm1* window_;
};

} // namespace velmora
