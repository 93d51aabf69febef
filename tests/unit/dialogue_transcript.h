// Expected output of a redirected run, written readably: lines as UTF-8 text,
// turned into the code page 866 bytes the program writes, each line ended by
// CR LF. Also the answer texts and blocks that several tests share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "charset/code_page_866.h"
#include "support/golden_screen.h"

namespace vornellumbrik::test {

// UTF-8 to code page 866; control characters pass unchanged.
inline std::string cp866(std::string_view utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto b0 = static_cast<std::uint8_t>(utf8[at++]);
    char32_t c = b0;
    if (b0 >= 0x80) {
      const int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
      c = b0 & (0x3F >> extra);
      for (int i = 0; i < extra && at < utf8.size(); ++i) {
        c = (c << 6) | (static_cast<std::uint8_t>(utf8[at++]) & 0x3F);
      }
    }
    if (c < 0x20) {
      out += static_cast<char>(c);
      continue;
    }
    const auto byte = codePage866FromUnicode(c);
    if (!byte) throw std::invalid_argument("not in code page 866");
    out += static_cast<char>(*byte);
  }
  return out;
}

// The lines, each followed by CR LF, in code page 866.
inline std::string transcript(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) out += cp866(line) + "\r\n";
  return out;
}

// The title block as a redirected run writes it, the title prompt answered
// with `answer`.
inline std::string titleBlock(std::string_view answer) {
  return transcript({
      "                   ************************************************",
      "                                 Vornellumbrik v 1.2",
      std::string("                          Нажмите ENTER для продолжения") + std::string(answer),
      "                   ************************************************",
  });
}

// A prompt with its "? " and the answer as the redirected output shows it.
inline std::string asked(std::string_view prompt, std::string_view answer) {
  return std::string(prompt) + "? " + std::string(answer);
}

inline constexpr std::string_view kBadValueLine = "*** Ошибка! Повторите ввод данных ***";

// The golden worked example's transcript as a redirected run writes it.
inline std::string goldenTranscript() {
  std::string out;
  for (const std::string& line : GoldenScreen::workedExample().transcriptLines()) {
    out += cp866(line) + "\r\n";
  }
  return out;
}

// Results of the worked example (U1 220, U2 12, I2 1, S 4, k 50): the golden
// screen's rows from the stars above them to the stars below.
inline std::string firstExampleResults() {
  const GoldenScreen& golden = GoldenScreen::workedExample();
  std::string out;
  for (int row = 12; row <= 18; ++row) out += cp866(golden.rowCells(row)) + "\r\n";
  return out;
}

// Results of the two-winding example: U1 220, U2 12, U3 6, I2 2, I3 0.5,
// S 6, k 50.
inline std::string twoWindingResults() {
  return transcript({
      "*************************************************",
      "Число витков в первичной обмотке W1= 1833.333 ",
      "Сила тока в первичной обмотке I1= .1227273 A",
      "Диаметр провода первичной обмотки D1= .2522337 мм^2",
      "Число витков во вторичной обмотке №1 W2= 103 ",
      "Диаметр провода вторичной обмотки №1 D2= 1.018234 мм^2",
      "Число витков во вторичной обмотке №2 W3= 51.5 ",
      "Диаметр провода вторичной обмотки №2 D3= .5091169 мм^2",
      "**************************************************",
  });
}

}  // namespace vornellumbrik::test
