// The powers of ten of the number text and the number scanner, as the nearest
// double-extended values. tests/numeric/power_of_ten_test.cpp recomputes every
// constant from exact integers.
#include "numeric/power_of_ten.h"

#include <cassert>
#include <cstdlib>

namespace vornellumbrik {

// 10^(d*8^j) in slot [j][d-1].
const PowerOfTenTable kPowersOfTen{{
    {{
        {0xA000000000000000, 0x4002},  // 1e1
        {0xC800000000000000, 0x4005},  // 1e2
        {0xFA00000000000000, 0x4008},  // 1e3
        {0x9C40000000000000, 0x400C},  // 1e4
        {0xC350000000000000, 0x400F},  // 1e5
        {0xF424000000000000, 0x4012},  // 1e6
        {0x9896800000000000, 0x4016},  // 1e7
    }},
    {{
        {0xBEBC200000000000, 0x4019},  // 1e8
        {0x8E1BC9BF04000000, 0x4034},  // 1e16
        {0xD3C21BCECCEDA100, 0x404E},  // 1e24
        {0x9DC5ADA82B70B59E, 0x4069},  // 1e32
        {0xEB194F8E1AE525FD, 0x4083},  // 1e40
        {0xAF298D050E4395D7, 0x409E},  // 1e48
        {0x82818F1281ED44A0, 0x40B9},  // 1e56
    }},
    {{
        {0xC2781F49FFCFA6D5, 0x40D3},  // 1e64
        {0x93BA47C980E98CE0, 0x41A8},  // 1e128
        {0xE070F78D3927556B, 0x427C},  // 1e192
        {0xAA7EEBFB9DF9DE8E, 0x4351},  // 1e256
        {0x81842F29F2CCE376, 0x4426},  // 1e320
        {},                            // beyond the table
        {},                            // beyond the table
    }},
}};

// 10^-(d*8^j) in slot [j][d-1].
const PowerOfTenTable kReciprocalPowersOfTen{{
    {{
        {0xCCCCCCCCCCCCCCCD, 0x3FFB},  // 1e-1
        {0xA3D70A3D70A3D70A, 0x3FF8},  // 1e-2
        {0x83126E978D4FDF3B, 0x3FF5},  // 1e-3
        {0xD1B71758E219652C, 0x3FF1},  // 1e-4
        {0xA7C5AC471B478423, 0x3FEE},  // 1e-5
        {0x8637BD05AF6C69B6, 0x3FEB},  // 1e-6
        {0xD6BF94D5E57A42BC, 0x3FE7},  // 1e-7
    }},
    {{
        {0xABCC77118461CEFD, 0x3FE4},  // 1e-8
        {0xE69594BEC44DE15B, 0x3FC9},  // 1e-16
        {0x9ABE14CD44753B53, 0x3FAF},  // 1e-24
        {0xCFB11EAD453994BA, 0x3F94},  // 1e-32
        {0x8B61313BBABCE2C6, 0x3F7A},  // 1e-40
        {0xBB127C53B17EC159, 0x3F5F},  // 1e-48
        {0xFB158592BE068D2F, 0x3F44},  // 1e-56
    }},
    {{
        {0xA87FEA27A539E9A5, 0x3F2A},  // 1e-64
        {0xDDD0467C64BCE4A1, 0x3E55},  // 1e-128
        {0x91FF83775423CC06, 0x3D81},  // 1e-192
        {0xC0314325637A193A, 0x3CAC},  // 1e-256
        {0xFD00B897478238D1, 0x3BD7},  // 1e-320
        {},                            // beyond the table
        {},                            // beyond the table
    }},
}};

Extended scaleByPowerOfTen(const ExtendedOps& ops, Extended x, int e, ExtendedFlags& flags) {
  assert(e >= -kLargestPowerOfTen && e <= kLargestPowerOfTen);
  const PowerOfTenTable& table = e < 0 ? kReciprocalPowersOfTen : kPowersOfTen;
  int rest = std::abs(e);
  for (int j = 0; rest != 0; ++j, rest >>= 3) {
    const int d = rest & 7;
    if (d == 0) continue;
    assert(j < kOctalPlaces && (j < kOctalPlaces - 1 || d <= kDigitsInLastPlace));
    const auto slot = static_cast<std::size_t>(d - 1);
    ops.multiply(x, table[static_cast<std::size_t>(j)][slot], x, flags);
  }
  return x;
}

}  // namespace vornellumbrik
