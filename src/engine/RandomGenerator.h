#pragma once
// The application's one random generator: a 32-bit linear congruential sequence, cheap and fully
// reproducible from its seed, which tests set.

#include <cstdint>
#include <functional>

namespace velmora {

class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 0) : seed_(seed) {}

    void setSeed(uint32_t seed) { seed_ = seed; }
    uint32_t seed() const { return seed_; }

    // Seeds from the clock, or from the replacement clock when one is set (tests).
    void seedFromClock();
    std::function<uint32_t()> clock;

    // Uniform integer 0..n-1; 0 for n <= 0. Every call advances the sequence.
    int next(int n) {
        seed_ = seed_ * 134775813u + 1u;
        return n <= 0 ? 0 : int((uint64_t(seed_) * uint32_t(n)) >> 32);
    }

private:
    uint32_t seed_;
};

} // namespace velmora
