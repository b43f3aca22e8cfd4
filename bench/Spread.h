#pragma once
// How a set of frame intervals spreads: the figures every frame-clock benchmark prints.

#include <algorithm>
#include <cstdio>
#include <vector>

struct Spread {
    double p50 = 0, p99 = 0, max = 0;
    std::size_t count = 0;
};

inline Spread SpreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.p50 = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    s.max = v.back();
    s.count = v.size();
    return s;
}

inline void Print(const char* what, const Spread& s) {
    std::printf("%-34s p50 %6.1f ms  p99 %6.1f ms  max %6.1f ms  (%zu)\n", what, s.p50, s.p99, s.max,
                s.count);
}
