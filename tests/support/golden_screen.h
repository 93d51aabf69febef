// The worked example's golden screen, as tests/golden/worked_example.txt
// holds it: its answers, its rows with their colours and its cursor at the
// closing prompt, and the batch transcript they imply. Every level of the
// tests compares with it: the dialogue on the in-memory platform, the
// terminal through libvterm, the Windows console, the window's pixels, the
// redirected runs (and the page's tests read the same file).
//
//   const GoldenScreen& golden = GoldenScreen::workedExample();
//   machine.keyboard.type(golden.keys());
//   EXPECT_EQ(rowOfMine(5), golden.rowText(5));
//   EXPECT_EQ(attributeOfMine(5, 1), golden.attribute(5, 1));
//
// Header only, with nothing but the standard library: the Windows build's
// tests take it too. Rows and columns count from 1.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vornellumbrik::test {

struct GoldenRow {
  std::uint8_t attribute = 0x07;  // of every cell its text writes
  std::string text;               // UTF-8, exactly as written
};

struct GoldenCursor {
  int row = 1;
  int column = 1;
  bool insert = false;  // the insert shape (the lower half), else the normal one
};

class GoldenScreen {
 public:
  static constexpr std::uint8_t kBlank = 0x07;  // the attribute of the cells not written
  static constexpr std::uint8_t kBlinking = 0x80;

  // Reads the file's lines: `answer |TEXT|`, `row AA |TEXT|`, `cursor R C SHAPE`.
  explicit GoldenScreen(std::string_view file) {
    for (std::size_t at = 0; at < file.size();) {
      const std::size_t end = std::min(file.find('\n', at), file.size());
      const std::string_view line = file.substr(at, end - at);
      at = end + 1;
      if (line.starts_with("answer |")) {
        answers_.emplace_back(barred(line, 7));
      } else if (line.starts_with("row ")) {
        rows_.push_back(
            {static_cast<std::uint8_t>(std::stoi(std::string(line.substr(4, 2)), nullptr, 16)),
             std::string(barred(line, 7))});
      } else if (line.starts_with("cursor ")) {
        const std::string fields(line.substr(7));
        std::size_t next = 0;
        cursor_.row = std::stoi(fields, &next);
        std::size_t more = 0;
        cursor_.column = std::stoi(fields.substr(next), &more);
        cursor_.insert = fields.find("insert", next + more) != std::string::npos;
      }
    }
    if (answers_.empty() || rows_.empty()) throw std::invalid_argument("no golden screen");
  }

  static const GoldenScreen& workedExample() {
    static const GoldenScreen screen(
#include "golden/worked_example.txt"
    );
    return screen;
  }

  // Each answer in turn; the last is the closing prompt's.
  const std::vector<std::string>& answers() const {
    return answers_;
  }
  // The rows from the top, those below them blank.
  const std::vector<GoldenRow>& rows() const {
    return rows_;
  }
  GoldenCursor cursor() const {
    return cursor_;
  }

  // The keys that type the answers, each ended by Enter (0Dh); the closing
  // prompt's too when `closing` says so, which ends the run.
  std::string keys(bool closing = false) const {
    std::string keys;
    for (std::size_t i = 0; i + (closing ? 0 : 1) < answers_.size(); ++i)
      keys += answers_[i] + "\r";
    return keys;
  }
  // The answers as an answers file has them: each line ended by CR LF.
  std::string answerLines() const {
    std::string lines;
    for (const std::string& answer : answers_) lines += answer + "\r\n";
    return lines;
  }

  // A row as written (UTF-8), "" below the rows.
  std::string rowCells(int row) const {
    return row >= 1 && row <= static_cast<int>(rows_.size())
               ? rows_[static_cast<std::size_t>(row - 1)].text
               : std::string();
  }
  // A row as a screen reads it, trailing blanks removed.
  std::string rowText(int row) const {
    std::string text = rowCells(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // The attribute of one cell: its row's where its text writes it, else blank's.
  std::uint8_t attribute(int row, int column) const {
    if (row < 1 || row > static_cast<int>(rows_.size()) || column < 1) return kBlank;
    const GoldenRow& r = rows_[static_cast<std::size_t>(row - 1)];
    return static_cast<std::size_t>(column) <= characters(r.text) ? r.attribute : kBlank;
  }
  // The attribute every inked cell of a row shows: its row's (blank's below).
  std::uint8_t rowAttribute(int row) const {
    return attribute(row, 1);
  }
  bool blinks(int row) const {
    return (rowAttribute(row) & kBlinking) != 0;
  }

  // What a redirected run writes, line by line (UTF-8, no line ends): the
  // rows, the closing prompt's answer after the last.
  std::vector<std::string> transcriptLines() const {
    std::vector<std::string> lines;
    for (const GoldenRow& row : rows_) lines.push_back(row.text);
    lines.back() += answers_.back();
    return lines;
  }
  // The same as the UTF-8 character set writes it: each line ended by LF.
  std::string utf8Transcript() const {
    std::string text;
    for (const std::string& line : transcriptLines()) text += line + "\n";
    return text;
  }

  // The number of characters (not bytes) of UTF-8 text.
  static std::size_t characters(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  }

 private:
  // The text between the bars of a line, the first bar at `bar`.
  static std::string_view barred(std::string_view line, std::size_t bar) {
    if (line.size() < bar + 2 || line[bar] != '|' || line.back() != '|')
      throw std::invalid_argument("golden line without its bars: " + std::string(line));
    return line.substr(bar + 1, line.size() - bar - 2);
  }

  std::vector<std::string> answers_;
  std::vector<GoldenRow> rows_;
  GoldenCursor cursor_;
};

}  // namespace vornellumbrik::test
