// SPDX-License-Identifier: MIT
// The bits of one value taken as another type of the same size: std::bit_cast
// where the standard library has it, the compiler's own operation where it
// does not (Emscripten's libc++).
#pragma once

#include <bit>

namespace skymarks {

template <class To, class From>
constexpr To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace skymarks
