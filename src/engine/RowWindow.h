#pragma once
// A sliding window over the rows of an intermediate pass, so that a separable filter needs memory
// for its taps only, not for a whole intermediate picture.

#include <cstddef>
#include <vector>

namespace velmora {

class RowWindow {
public:
    RowWindow(int capacity, std::size_t rowLength)
        : capacity_(capacity), length_(rowLength), data_(std::size_t(capacity) * rowLength) {}

    // Makes rows first..last available (first never decreasing from call to call, last - first
    // below the capacity); make(row, out) computes a missing row.
    template <typename F> void cover(int first, int last, F&& make) {
        if (first > low_) low_ = first;
        if (high_ < low_) high_ = low_;
        for (; high_ <= last; ++high_)
            make(high_, slot(high_));
    }
    const double* row(int r) const { return data_.data() + std::size_t(r % capacity_) * length_; }

private:
    double* slot(int r) { return data_.data() + std::size_t(r % capacity_) * length_; }
    int capacity_;
    std::size_t length_;
    std::vector<double> data_;
    int low_ = 0, high_ = 0;
};

} // namespace velmora
