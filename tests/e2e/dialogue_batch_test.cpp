// The real calculator with both standard streams redirected: an answers file
// in, the exact bytes of the result file out, and the exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "support/child_process.h"
#include "support/temp_directory.h"
#include "unit/dialogue_transcript.h"

namespace vornellumbrik::test {
namespace {

// What a finished run leaves behind. The output holds raw bytes, in code page 866 unless the
// arguments ask for UTF-8, so expected texts must be in the same encoding and with the same line
// ends.
struct BatchRun {
  std::string output;
  // An exit status lies between 0 and 255, so -1 can't be mistaken for one the calculator
  // returned.
  int status = -1;
};

// Binary mode keeps CR and LF as they stand in the file. A file that can't be opened reads as an
// empty string, so a wrong path shows up as a failed comparison and not as an error here.
std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs the calculator on one of the answer files; `environment` is added to
// the test's own (NO87 is cleared unless it is set there), `options` are its
// arguments.
BatchRun runBatch(const std::string& answers, const std::vector<std::string>& environment = {},
                  const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv{VORNELLUMBRIK_BINARY};
  argv.insert(argv.end(), options.begin(), options.end());
  ChildProcess run(argv, {.environment = environment,
                          .inheritEnvironment = true,
                          .unset = {"NO87"},
                          .input = Stream::readFrom(std::string(VORNELLUMBRIK_SOURCE_DIR) +
                                                    "/tests/e2e/answers/" + answers),
                          .output = Stream::pipe()});
  // The wait is bounded, so a calculator that hangs fails its test after a minute instead of
  // blocking the whole suite.
  const std::optional<int> status = run.wait(60s);
  // The order of the two conditions matters: after a timeout there is no status, and the wait
  // status must not be dereferenced. A death by signal also becomes -1, because wait() reports it
  // as 128 plus the signal number, which would otherwise look like an ordinary exit status.
  return {run.output(), status && WIFEXITED(*run.waitStatus()) ? *status : -1};
}

// The prompts as the redirected output shows them, with "? " and the answer.
// clang-format off
std::string u1(std::string_view a) { return asked("Напряжение первичной обмотки U1 (В) ", a); }
std::string u2(std::string_view a) { return asked("Напряжение вторичной обмотки U2 (В) ", a); }
std::string i2(std::string_view a) { return asked("Сила тока во вторичной обмотке I2 (A) ", a); }
// The leading blank here and in the next prompt is part of the expected output, which is compared
// byte for byte.
std::string s(std::string_view a) { return asked(" Сечение рабочего керна S (см^2) ", a); }
std::string k(std::string_view a) { return asked(" Коэффициент k ", a); }
std::string windings(std::string_view a) { return asked("Сколько вторичных обмоток в трансформаторе", a); }
// clang-format on
std::string weakCore(std::string_view a) {
  // Answer 1 goes on to the results with the section as given. Answer 2 asks again for the section
  // and the coefficient, while the voltages and currents already entered are kept.
  return asked("Сердечник слабоват! Продолжить расчёт,? 1- Да; 2 - Ввести данные заново ", a);
}
// Unlike the questions above, this line gets no "? ": an answer typed here follows the text
// directly, as kExit + "2" in the restart test shows.
const std::string kExit = "Нажмите ENTER для выхода из программы";

// The entries shared by both two-winding tests. They stop before the second winding's current
// because the answer files write it differently, "0.5" and ".5", and the echo keeps the spelling
// that was typed.
std::string twoWindingEntries() {
  return transcript({
      u1("220"),
      asked("Напряжение вторичной обмотки №1 U2 (В) ", "12"),
      asked("Напряжение вторичной обмотки №2 U3 (В) ", "6"),
      asked("Сила тока во вторичной обмотке №1 I2 (A) ", "2"),
  });
}

// The worked example: its answers file holds the golden answers, and the
// run writes the golden transcript.
TEST(DialogueBatch, OneWindingWeakCoreAnsweredOne) {
  // Compares the answers file with the golden answers first, so that a changed input file is told
  // apart from a changed calculation. The check doesn't stop the test; the run below still takes
  // place.
  EXPECT_EQ(fileBytes(std::string(VORNELLUMBRIK_SOURCE_DIR) +
                      "/tests/e2e/answers/one_winding_weak_core_continue.txt"),
            GoldenScreen::workedExample().answerLines());
  const BatchRun run = runBatch("one_winding_weak_core_continue.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, goldenTranscript());
}

TEST(DialogueBatch, TitleAnswerOneSkipsTheWindingsQuestion) {
  const BatchRun run = runBatch("one_winding_from_title.txt");
  EXPECT_EQ(run.status, 0);
  // The expected numbers can be worked by hand. W1 = 45 * 220 / 10 = 990, and W2 = 45 * 24 / 10 =
  // 108 with 3 % added, 111.24. The power is 24 * 2 = 48, so I1 = 48 / 220 = .2181818. Each
  // diameter is .72 times the square root of its current: .72 * sqrt(2) = 1.018234. This core
  // isn't called weak, so no such question appears.
  EXPECT_EQ(run.output, titleBlock("1") + transcript({
                                              u1("220"),
                                              u2("24"),
                                              i2("2"),
                                              s("10"),
                                              k("45"),
                                              "*************************************************",
                                              "Число витков в первичной обмотке W1= 990 ",
                                              "Сила тока в первичной обмотке I1= .2181818 A",
                                              "Диаметр провода первичной обмотки D1= .3363115 мм^2",
                                              "Число витков во вторичной обмотке W2= 111.24 ",
                                              "Диаметр провода вторичной обмотки D2= 1.018234 мм^2",
                                              "**************************************************",
                                              kExit,
                                          }));
}

TEST(DialogueBatch, WeakCoreAnsweredTwoAsksTheSectionAgain) {
  const BatchRun run = runBatch("one_winding_weak_core_again.txt");
  EXPECT_EQ(run.status, 0);
  // After the answer 2 the results use the second section, 10, with the first voltages and
  // current: W1 = 50 * 220 / 10 = 1100 and W2 = 60 * 1.03 = 61.8. I1 = 12 / 220 is below a tenth
  // and is expected in exponent form, 5.454545E-02.
  EXPECT_EQ(run.output, titleBlock("1") + transcript({
                                              u1("220"),
                                              u2("12"),
                                              i2("1"),
                                              s("4"),
                                              k("50"),
                                              weakCore("2"),
                                              s("10"),
                                              k("50"),
                                              "*************************************************",
                                              "Число витков в первичной обмотке W1= 1100 ",
                                              "Сила тока в первичной обмотке I1= 5.454545E-02 A",
                                              "Диаметр провода первичной обмотки D1= .1681558 мм^2",
                                              "Число витков во вторичной обмотке W2= 61.8 ",
                                              "Диаметр провода вторичной обмотки D2= .72 мм^2",
                                              "**************************************************",
                                              kExit,
                                          }));
}

// Text, two numbers and a number too large are asked again by the line input;
// zero and negative design values by the dialogue, with the red line.
TEST(DialogueBatch, BadAnswersAreAskedAgain) {
  const BatchRun run = runBatch("one_winding_bad_answers.txt");
  EXPECT_EQ(run.status, 0);
  // Each refusal repeats the same question and keeps the earlier answers, so U1 appears six times
  // before 220 is taken. The line input's refusals start with an empty line, the dialogue's do
  // not. 1e40 gets an extra Overflow line because single precision ends near 3.4e38. The accepted
  // values are those of the first example, hence its results.
  EXPECT_EQ(run.output, titleBlock("1") +
                            transcript({
                                u1("abc"),
                                "",
                                "Redo from start",
                                u1("1,2"),
                                "",
                                "Redo from start",
                                u1("1e40"),
                                "",
                                "Overflow",
                                "Redo from start",
                                u1("0"),
                                kBadValueLine,
                                u1("-5"),
                                kBadValueLine,
                                u1("220"),
                                u2("12"),
                                i2("-1"),
                                kBadValueLine,
                                i2("1"),
                                s("0"),
                                kBadValueLine,
                                s("4"),
                                k("50"),
                                weakCore("1"),
                            }) +
                            firstExampleResults() + transcript({kExit}));
}

TEST(DialogueBatch, TwoWindingsRestartFromTheTitleAndEndThere) {
  const BatchRun run = runBatch("two_windings_restart.txt");
  EXPECT_EQ(run.status, 0);
  // An empty title answer leads to the windings question, which the answer 1 skips. The 2 after
  // the exit line brings the title back, and the second 2, given at the title, ends the run with
  // status 0.
  EXPECT_EQ(run.output, titleBlock("") + transcript({windings("2")}) + twoWindingEntries() +
                            transcript({asked("Сила тока во вторичной обмотке №2 I3 (A) ", "0.5"),
                                        s("6"), k("50"), weakCore("1")}) +
                            twoWindingResults() + transcript({kExit + "2"}) + titleBlock("2"));
}

TEST(DialogueBatch, TwoWindingsWeakCoreAnsweredTwo) {
  const BatchRun run = runBatch("two_windings_weak_core_again.txt");
  EXPECT_EQ(run.status, 0);
  // Both windings count towards the power: 12 * 2 + 6 * .5 = 27, so I1 = 27 / 220 = .1227273. With
  // the section 7, W1 = 50 * 220 / 7 = 1571.429 and W3 = 50 * 6 / 7 * 1.03 = 44.14286. A section
  // of 6 is questioned for this power, 7 is not.
  EXPECT_EQ(run.output, titleBlock("") + transcript({windings("2")}) + twoWindingEntries() +
                            transcript({
                                asked("Сила тока во вторичной обмотке №2 I3 (A) ", ".5"),
                                s("6"),
                                k("50"),
                                weakCore("2"),
                                s("7"),
                                k("50"),
                                "*************************************************",
                                "Число витков в первичной обмотке W1= 1571.429 ",
                                "Сила тока в первичной обмотке I1= .1227273 A",
                                "Диаметр провода первичной обмотки D1= .2522337 мм^2",
                                "Число витков во вторичной обмотке №1 W2= 88.28571 ",
                                "Диаметр провода вторичной обмотки №1 D2= 1.018234 мм^2",
                                "Число витков во вторичной обмотке №2 W3= 44.14286 ",
                                "Диаметр провода вторичной обмотки №2 D3= .5091169 мм^2",
                                "**************************************************",
                                kExit,
                            }));
}

TEST(DialogueBatch, TitleAnswerTwoEndsAtOnce) {
  const BatchRun run = runBatch("end_at_title.txt");
  EXPECT_EQ(run.status, 0);
  // The title block is the whole output: ending here prints neither results nor the exit line.
  EXPECT_EQ(run.output, titleBlock("2"));
}

// A power beyond single precision stops the program on the line that stores it.
TEST(DialogueBatch, PowerOverflowIsReportedOnLine90) {
  const BatchRun run = runBatch("power_overflow.txt");
  EXPECT_EQ(run.status, 6);
  // Each answer fits single precision and is accepted, but their product, 1e40, does not. The run
  // stops before the section is asked, so the expected dialogue ends with the current.
  const std::string answers = titleBlock("1") + transcript({u1("220"), u2("1e20"), i2("1e20")});
  // The length is asserted first because substr throws when its start lies past the end, which
  // would hide the short output behind an exception.
  ASSERT_GE(run.output.size(), answers.size());
  EXPECT_EQ(run.output.substr(0, answers.size()), answers);
  // The address is matched by its form alone, four hexadecimal digits on each side of the colon.
  // The match must cover the whole remainder, so output after the report fails the test too.
  EXPECT_TRUE(std::regex_match(
      run.output.substr(answers.size()),
      std::regex(
          "\r\nOverflow in line 90 of module 12345D~1 at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << run.output.substr(answers.size());
}

TEST(DialogueBatch, InputThatEndsEarlyIsReportedOnTheLineThatAsked) {
  const BatchRun run = runBatch("input_ends_early.txt");
  EXPECT_EQ(run.status, 62);
  // The question stands without an answer, and it is converted by itself, not through transcript:
  // the CR LF that follows it is matched as the start of the error report.
  const std::string asking = titleBlock("") + cp866(windings(""));
  ASSERT_GE(run.output.size(), asking.size());
  EXPECT_EQ(run.output.substr(0, asking.size()), asking);
  EXPECT_TRUE(
      std::regex_match(run.output.substr(asking.size()),
                       std::regex("\r\nInput past end of file in line 55 of module 12345D~1 "
                                  "at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << run.output.substr(asking.size());
}

// The software arithmetic gives the same results; the value of NO87 after its
// leading blanks is echoed before the dialogue's first output.
TEST(DialogueBatch, No87GivesTheSameResultsAfterItsEcho) {
  // The reference is a run without NO87, so this test shows that the two agree. The numbers
  // themselves are checked by the test that uses the same answers file.
  const BatchRun hardware = runBatch("two_windings_weak_core_again.txt");
  const BatchRun software =
      runBatch("two_windings_weak_core_again.txt", {"NO87=  software please"});
  EXPECT_EQ(software.status, 0);
  EXPECT_EQ(software.output, "software please\r\n" + hardware.output);
}

// With --charset utf-8 the worked example reads as plain UTF-8 text with LF
// line ends: the golden transcript, byte for byte.
TEST(DialogueBatch, Utf8OutputOfTheWorkedExampleIsItsTranscript) {
  // The option and its value are two arguments here; the next test passes them joined by "=" and
  // in capitals, so both spellings are exercised.
  const BatchRun run = runBatch("one_winding_weak_core_continue.txt", {}, {"--charset", "utf-8"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, GoldenScreen::workedExample().utf8Transcript());
}

// The same text through iconv: every dialogue path and both error reports
// give in UTF-8 exactly what `iconv -f CP866 -t UTF-8` makes of the code page
// 866 output, each CR LF as LF. (The refused answers' file is left out: its
// error tones take seconds, and its texts are no different in kind.)
TEST(DialogueBatch, Utf8OutputIsTheCodePageOutputThroughIconv) {
  for (const char* name : {"end_at_title.txt", "input_ends_early.txt", "one_winding_from_title.txt",
                           "one_winding_weak_core_again.txt", "power_overflow.txt",
                           "two_windings_restart.txt", "two_windings_weak_core_again.txt"}) {
    // Two separate runs are compared, so for the two error reports the addresses must also come
    // out the same in both.
    const BatchRun codePage = runBatch(name);
    const BatchRun utf8 = runBatch(name, {}, {"--charset=UTF-8"});
    // The statuses are compared with each other and not with 0, because two of these files end in
    // an error, with 6 and 62.
    EXPECT_EQ(utf8.status, codePage.status) << name;
    // Without this, two runs that both wrote nothing would count as equal.
    ASSERT_FALSE(codePage.output.empty()) << name;
    const TempFile input(codePage.output);
    const RunResult iconv = runProgram({"iconv", "-f", "CP866", "-t", "UTF-8"},
                                       {.inheritEnvironment = true,
                                        .input = Stream::readFrom(input.path()),
                                        .error = Stream::inherited()});
    ASSERT_EQ(iconv.status, 0) << "iconv";
    std::string expected = iconv.output;
    // Drops the CR of each pair and keeps the LF, so "a\r\nb" becomes "a\nb". A CR without an LF
    // after it stays and would show as a difference. Each pass removes one character, so the loop
    // ends.
    for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.erase(at, 1);
    EXPECT_EQ(utf8.output, expected) << name;
  }
}

}  // namespace
}  // namespace vornellumbrik::test
