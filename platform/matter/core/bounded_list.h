#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace chip {

/// Up to N items, held in place. A list of plain items is itself plain, and can be stored as it is.
template <typename T, uint16_t N>
class BoundedList {
public:
    /// Adds an item at the end; false if the list is full.
    bool Add(const T& item) {
        if(mSize >= N) return false;
        mItems[mSize++] = item;
        return true;
    }

    /// Replaces the items; false, with nothing changed, if there are too many.
    bool Assign(std::span<const T> items) {
        if(items.size() > N) return false;
        mSize = static_cast<uint16_t>(items.size());
        std::copy(items.begin(), items.end(), mItems.begin());
        return true;
    }

    /// Removes the items that match, wipes their places, and tells whether there were any.
    template <typename Predicate>
    bool RemoveIf(Predicate matches) {
        T* const rest = std::remove_if(begin(), end(), matches);
        const bool removed = rest != end();
        std::fill(rest, end(), T{});
        mSize = static_cast<uint16_t>(rest - begin());
        return removed;
    }

    T* begin() { return mItems.data(); }
    T* end() { return mItems.data() + size(); }
    const T* begin() const { return mItems.data(); }
    const T* end() const { return mItems.data() + size(); }
    /// A damaged stored list still stays within its bounds.
    size_t size() const { return std::min(mSize, N); }
    bool empty() const { return mSize == 0; }

private:
    uint16_t mSize = 0;
    std::array<T, N> mItems = {};
};

} // namespace chip
