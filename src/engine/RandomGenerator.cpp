/*
 * Seeds the random sequence from the replacement clock or, without one, from the low 32 bits of
 * system milliseconds.
 */
#include "RandomGenerator.h"

#include <chrono>

namespace velmora {

void RandomGenerator::seedFromClock() {
    if (clock) {
        seed_ = clock();
        return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seed_ = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace velmora
