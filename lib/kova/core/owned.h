/// Sole ownership of an object that comes from an `_alloc` function.
#pragma once

#include <memory>

namespace kova {

/// Says how a `T` is freed. Each type specialises it beside its `_free` function:
///
///     template <>
///     struct kova::Free<KovaMutex> : kova::FreeWith<kova_mutex_free> {};
template <typename T>
struct Free;

template <auto free_function>
struct FreeWith {
    void operator()(auto* object) const { free_function(object); }
};

/// Frees its object when it goes out of scope: `kova::Owned<KovaString> text{kova_string_alloc()}`.
template <typename T>
using Owned = std::unique_ptr<T, Free<T>>;

} // namespace kova
