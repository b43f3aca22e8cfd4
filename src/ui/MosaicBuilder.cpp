#include "ui/MosaicBuilder.h"

#include "ui/TForm1.h"

namespace velmora {

MosaicBuilder::MosaicBuilder(TForm1* window) : QObject(window), window_(window) {}

bool MosaicBuilder::initiate() {
    return false;
}

} // namespace velmora
