// The code page table is all in its header; this file checks it at compile time.
#include "charset/code_page_866.h"

namespace vornellumbrik {

static_assert("Ввод"_cp866 == "\x82\xA2\xAE\xA4");
static_assert("№1 мм^2"_cp866 ==
              "\xFC"
              "1 \xAC\xAC^2");
static_assert(codePage866FromUnicode(U'р') == 0xE0);
static_assert(!codePage866FromUnicode(U'€'));

}  // namespace vornellumbrik
