// The 128-bit integers of the exact wide steps: the software arithmetic's
// products and quotients, and the fixed-point fraction of the number text.
#pragma once

namespace vornellumbrik {

// The compilers' own (GCC and Clang, on every 64-bit target).
__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

}  // namespace vornellumbrik
