#include "media/transitions/EffectDrawer.h"

namespace velmora {

std::unique_ptr<EffectDrawer> MakeMaskEffect(int, QSize, quint32) {
    return nullptr;
}

} // namespace velmora
