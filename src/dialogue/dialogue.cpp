// The dialogue flow: the title block and the branch choice, the validated
// entry of every design value, the core-size check, the calculation, the
// results block and the closing prompt, for one or two secondary windings.
//
// Every line of the flow begins with a check point carrying its line number,
// and the report of a fatal error names that line. The numbers are not in
// ascending order; a line without a number of its own carries the number of
// the line above it.
#include "dialogue/dialogue.h"

#include <cstddef>
#include <cstdint>

#include "dialogue/colours.h"
#include "dialogue/error_tone.h"
#include "dialogue/results_report.h"
#include "dialogue/texts.h"
#include "dialogue/winding_design.h"
#include "numeric/arithmetic.h"

namespace vornellumbrik {
namespace {

// One design value and the lines of its entry. The colour of the prompt
// (yellow) is set on `reaskLine`, and a rejected answer comes back there.
struct DesignEntry {
  Text prompt;
  float DesignInputs::*value;
  std::uint16_t reaskLine;
  std::uint16_t promptLine;
  std::uint16_t checkLine;      // the answer is tested
  std::uint16_t messageLine;    // the red error line
  std::uint16_t toneLine;       // the error tone
  std::uint16_t reaskTestLine;  // the way back to reaskLine
};

enum class Entry : std::uint8_t {
  // clang-format off
  oneU1, oneU2, oneI2, oneS, oneK,
  twoU1, twoU2, twoU3, twoI2, twoI3, twoS, twoK,
  // clang-format on
};

constexpr DesignEntry kEntries[] = {
    // One secondary winding.
    {texts::kPrimaryVoltage, &DesignInputs::U1, 60, 60, 60, 65, 41, 41},
    {texts::kSecondaryVoltage, &DesignInputs::U2, 70, 70, 75, 75, 42, 42},
    {texts::kSecondaryCurrent, &DesignInputs::I2, 80, 80, 85, 85, 43, 43},
    {texts::kCoreSection, &DesignInputs::S, 95, 100, 100, 100, 17, 17},
    {texts::kTurnsCoefficient, &DesignInputs::k, 110, 110, 110, 110, 18, 18},
    // Two secondary windings.
    {texts::kPrimaryVoltage, &DesignInputs::U1, 250, 250, 260, 260, 22, 270},
    {texts::kFirstSecondaryVoltage, &DesignInputs::U2, 280, 280, 290, 290, 23, 300},
    {texts::kSecondSecondaryVoltage, &DesignInputs::U3, 310, 310, 320, 320, 24, 330},
    {texts::kFirstSecondaryCurrent, &DesignInputs::I2, 340, 340, 350, 350, 25, 360},
    {texts::kSecondSecondaryCurrent, &DesignInputs::I3, 370, 370, 380, 380, 26, 390},
    {texts::kCoreSection, &DesignInputs::S, 430, 430, 430, 430, 27, 27},
    {texts::kTurnsCoefficient, &DesignInputs::k, 440, 440, 440, 440, 28, 28},
};

const DesignEntry& entry(Entry which) {
  return kEntries[static_cast<std::size_t>(which)];
}

// Where an entry starts: on its re-ask line, which sets the prompt colour, or
// straight at the prompt in the colour in force.
enum class Start : std::uint8_t { reaskLine, prompt };

// The labelled places the flow jumps to.
enum class Label : std::uint8_t { title, oneWinding, twoWindings };

bool equals(float value, float number) {
  return compareNumbers(value, number) == Ordering::equal;
}

class Dialogue {
 public:
  explicit Dialogue(Runtime& rt) : rt_(rt) {}

  [[noreturn]] void run() {
    rt_.pollBreak(0);
    rt_.console.clearScreen();
    Label next = Label::title;
    for (;;) {
      switch (next) {
        // clang-format off
        case Label::title: next = title(); break;
        case Label::oneWinding: oneWinding();  // ends the program
        case Label::twoWindings: next = twoWindings(); break;
          // clang-format on
      }
    }
  }

 private:
  void colour(int foreground) { rt_.console.setColor(foreground, colours::kBlack); }

  // Lines 10-55: the title block and the choice of the branch. A title answer
  // of 1 skips the windings question, 2 ends the program; any number of
  // windings but 2 means one.
  Label title() {
    rt_.pollBreak(10);
    colour(colours::kLightGreen);
    rt_.console.printText(texts::kTitleStars, ItemEnd::endLine);
    rt_.pollBreak(20);
    colour(colours::kRed);
    rt_.console.printText(texts::kTitle, ItemEnd::endLine);
    rt_.pollBreak(30);
    colour(colours::kBlinkingLightCyan);
    startAnswer_ = rt_.inputNumber(texts::kPressEnterToContinue, false);
    rt_.pollBreak(35);
    colour(colours::kLightGreen);
    rt_.console.printText(texts::kTitleStars, ItemEnd::endLine);
    rt_.pollBreak(35);
    colour(colours::kBrightWhite);
    rt_.pollBreak(40);
    if (equals(startAnswer_, 1)) return Label::oneWinding;
    rt_.pollBreak(50);
    if (equals(startAnswer_, 2)) endProgram();
    rt_.pollBreak(55);
    windings_ = rt_.inputNumber(texts::kHowManyWindings, true);
    rt_.pollBreak(55);
    if (equals(windings_, 1)) return Label::oneWinding;
    rt_.pollBreak(55);
    if (equals(windings_, 2)) return Label::twoWindings;
    return Label::oneWinding;
  }

  // Lines 60-240.
  [[noreturn]] void oneWinding() {
    ask(Entry::oneU1);
    ask(Entry::oneU2);
    ask(Entry::oneI2);
    computePower(rt_, in_, design_, Windings::one);
    Start section = Start::reaskLine;
    for (;;) {
      ask(Entry::oneS, section);
      ask(Entry::oneK);
      computeCoreRequirement(rt_, design_, entry(Entry::oneK).toneLine);
      rt_.pollBreak(115);
      colour(colours::kLightBlue);
      if (!coreIsWeak(in_, design_)) break;
      rt_.pollBreak(117);
      coreAnswer_ = rt_.inputNumber(texts::kWeakCore, true);
      rt_.pollBreak(117);
      if (!equals(coreAnswer_, 2)) break;
      // Back to line 100, past the colour of line 95: S is asked in light blue.
      section = Start::prompt;
    }
    computeSingle(rt_, in_, design_);
    printReport(rt_, design_, Windings::one);
    rt_.pollBreak(230);
    colour(colours::kBlinkingLightCyan);
    exitAnswer_ = rt_.inputNumber(texts::kPressEnterToExit, false);
    rt_.pollBreak(240);
    endProgram();
  }

  // Lines 250-630; returns to the title (without clearing the screen) when the
  // closing answer is 2.
  Label twoWindings() {
    ask(Entry::twoU1);
    ask(Entry::twoU2);
    ask(Entry::twoU3);
    ask(Entry::twoI2);
    ask(Entry::twoI3);
    computePower(rt_, in_, design_, Windings::two);
    const std::uint16_t coreLine = entry(Entry::twoK).toneLine;
    for (;;) {
      ask(Entry::twoS);
      ask(Entry::twoK);
      computeCoreRequirement(rt_, design_, coreLine);
      rt_.pollBreak(coreLine);
      colour(colours::kLightBlue);
      rt_.pollBreak(coreLine);
      if (!coreIsWeak(in_, design_)) break;
      rt_.pollBreak(700);
      coreAnswer_ = rt_.inputNumber(texts::kWeakCore, true);
      rt_.pollBreak(700);
      if (!equals(coreAnswer_, 2)) break;
    }
    computeDual(rt_, in_, design_);
    printReport(rt_, design_, Windings::two);
    rt_.pollBreak(610);
    colour(colours::kBlinkingLightCyan);
    exitAnswer_ = rt_.inputNumber(texts::kPressEnterToExit, false);
    rt_.pollBreak(620);
    if (equals(exitAnswer_, 2)) return Label::title;
    rt_.pollBreak(630);
    endProgram();
  }

  // A design value must be above zero. Zero or a negative answer is unusable
  // (it would divide by zero, or give negative turns and the square root of a
  // negative current): the red error line, the error tone, and the same
  // question again.
  void ask(Entry which, Start start = Start::reaskLine) {
    const DesignEntry& e = entry(which);
    float& value = in_.*e.value;
    for (;;) {
      if (start == Start::reaskLine) {
        rt_.pollBreak(e.reaskLine);
        colour(colours::kYellow);
      }
      if (start == Start::prompt || e.promptLine != e.reaskLine) rt_.pollBreak(e.promptLine);
      value = rt_.inputNumber(e.prompt, true);
      if (e.checkLine != e.promptLine) rt_.pollBreak(e.checkLine);
      if (compareNumbers(value, 0.0F) == Ordering::greater) return;
      if (e.messageLine != e.checkLine) rt_.pollBreak(e.messageLine);
      colour(colours::kRed);
      rt_.console.printText(texts::kBadValue, ItemEnd::endLine);
      playErrorTone(rt_, e.toneLine);
      rt_.pollBreak(e.reaskTestLine);
      start = Start::reaskLine;
    }
  }

  Runtime& rt_;
  // Every value of the dialogue starts at 0; a restart resets nothing.
  float startAnswer_ = 0;
  float windings_ = 0;  // N, the number of secondary windings typed
  float coreAnswer_ = 0;
  float exitAnswer_ = 0;
  DesignInputs in_;
  WindingDesign design_;
};

}  // namespace

void runDialogue(Runtime& runtime) {
  Dialogue dialogue(runtime);
  dialogue.run();
}

}  // namespace vornellumbrik
