#pragma once
// A small seeded generator for the demo pictures. The standard distributions differ between
// library versions, so the mapping to numbers is our own and the pictures are the same everywhere.

#include <cstdint>

namespace velmora {

class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        // splitmix64
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Uniform integer in [0, n).
    int below(int n) { return n > 0 ? int(next() % std::uint64_t(n)) : 0; }

private:
    std::uint64_t state_;
};

// Radical inverse of index in the given base: evenly spread values in [0, 1) for any prefix.
inline double Halton(int index, int base) {
    double f = 1.0, r = 0.0;
    for (int i = index; i > 0; i /= base) {
        f /= base;
        r += f * (i % base);
    }
    return r;
}

} // namespace velmora
