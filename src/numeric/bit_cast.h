// The bits of a value as another type of the same size: what std::bit_cast
// does, from the compilers' builtin, as some C++ libraries that build us
// lack std::bit_cast (Emscripten's libc++ 13).
#pragma once

#include <type_traits>

#include "numeric/bit_cast.h"

namespace vornellumbrik {

template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bitCast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace vornellumbrik
