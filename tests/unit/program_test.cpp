// The one start-up path on the in-memory machine: the NO87 settings and their
// echo, the real stop order with the machine handed back inside it, every end
// turned into its exit status by the machine, a fault of the program itself,
// and a machine that hosts the program on a thread of its own.
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/program.h"
#include "platform/memory/memory_machine.h"

namespace vornellumbrik {
namespace {

using platform::MemoryMachine;
using platform::Termination;

// A machine of another platform: its own codes for the ends it tells apart.
struct OtherCodesMachine : MemoryMachine {
  using MemoryMachine::MemoryMachine;
  int terminationStatus(Termination termination) const override { return 200 + termination.code; }
  int outputClosedStatus() const override { return 99; }
};

TEST(Program, No87ChoosesTheRunsArithmeticAndItsValueIsEchoedFirst) {
  struct Case {
    const char* no87;
    const char* output;  // what standard output holds at the end
    ArithmeticPath path;
  };
  const ArithmeticPath native =
      hardwareExtendedOps() != nullptr ? ArithmeticPath::hardware : ArithmeticPath::software;
  const Case cases[] = {
      {nullptr, "body\r\n", native},
      {"", "body\r\n", ArithmeticPath::software},
      {"  yes", "yes\r\nbody\r\n", ArithmeticPath::software},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.no87 == nullptr ? "NO87 unset" : c.no87);
    MemoryMachine machine(std::string(), false);
    if (c.no87 != nullptr) machine.process.setEnvironmentVariable("NO87", c.no87);
    const ArithmeticPath before = activeArithmeticPath();
    std::optional<ArithmeticPath> inBody;
    const int status = runProgram(machine, [&](Runtime& runtime) {
      inBody = activeArithmeticPath();
      runtime.console.writeStandardOutput("body\r\n");
    });
    EXPECT_EQ(status, 0) << "a body that returns is a normal end";
    EXPECT_EQ(machine.streams.output(), c.output);
    EXPECT_EQ(inBody, c.path);
    EXPECT_EQ(activeArithmeticPath(), before) << "the choice lasts as long as the run";
  }
}

TEST(Program, TheMachineIsHandedBackInsideTheStopBeforeTheBreakSetting) {
  MemoryMachine machine;
  machine.keyboard.press(platform::KeyStroke{0x2D, 'x'});  // for the key wait
  bool breakCheckingOffInBody = false;
  const int status = runProgram(machine, [&](Runtime&) {
    breakCheckingOffInBody = !machine.process.breakCheckingOn();
    breakStop();
  });
  EXPECT_EQ(status, 130);
  EXPECT_TRUE(breakCheckingOffInBody);
  EXPECT_GE(machine.closes, 1);
  EXPECT_FALSE(machine.breakCheckingOnAtClose) << "handed back before the break setting";
  EXPECT_TRUE(machine.process.breakCheckingOn());
  EXPECT_TRUE(machine.keyboard.scriptDone()) << "the stop waited for its key";
}

TEST(Program, EveryEndBecomesTheMachinesExitStatus) {
  struct Case {
    const char* name;
    ProgramBody body;  // `current` is the case's machine
    int status;
  };
  OtherCodesMachine* current = nullptr;
  const Case cases[] = {
      {"normal end", [](Runtime&) { endProgram(); }, 0},
      {"fatal error", [](Runtime&) { raiseFatal(kOverflow); }, kOverflow},
      {"user break", [](Runtime&) { breakStop(); }, 130},
      {"out of memory", [](Runtime&) { throw std::bad_alloc(); }, kOutOfMemory},
      {"termination",
       [&current](Runtime& runtime) {
         current->terminate(Termination{15});
         runtime.pollBreak(10);
       },
       215},
      {"output closed", [&current](Runtime&) { current->closeOutput(); }, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both streams redirected: no stop waits for a key.
    OtherCodesMachine machine(std::string(), false);
    current = &machine;
    EXPECT_EQ(runProgram(machine, c.body), c.status);
    EXPECT_GE(machine.closes, 1);
    EXPECT_FALSE(machine.terminationHandler) << "no request reaches a run that is over";
    EXPECT_FALSE(machine.outputClosedHandler);
  }
}

// Output found lost as late as the hand-back (the last write failed) ends the
// run as one whose output could no longer be written, however it ended.
struct LostOutputMachine : OtherCodesMachine {
  using OtherCodesMachine::OtherCodesMachine;
  bool outputLost() const override { return closes > 0; }
};

TEST(Program, OutputLostAtTheHandBackMakesTheStatus) {
  const ProgramBody bodies[] = {
      [](Runtime&) { endProgram(); },
      [](Runtime&) { raiseFatal(kOverflow); },
  };
  for (const ProgramBody& body : bodies) {
    LostOutputMachine machine(std::string(), false);
    EXPECT_EQ(runProgram(machine, body), 99);
  }
}

TEST(Program, AFaultOfTheProgramStillHandsTheMachineBack) {
  MemoryMachine machine;
  EXPECT_THROW(runProgram(machine, [](Runtime&) { throw std::logic_error("fault"); }),
               std::logic_error);
  EXPECT_GE(machine.closes, 1);
}

// A window's machine: the program runs on a worker thread.
struct WorkerMachine : MemoryMachine {
  using MemoryMachine::MemoryMachine;
  int run(const std::function<int()>& program) override {
    int status = -1;
    std::thread worker([&] {
      programThread = std::this_thread::get_id();
      status = program();
    });
    worker.join();
    return status;
  }
  std::thread::id programThread;
};

TEST(Program, TheMachineHostsTheWholeRunOnItsOwnThread) {
  WorkerMachine machine(std::string(), false);
  machine.process.setEnvironmentVariable("NO87", "");
  std::thread::id bodyThread;
  std::optional<ArithmeticPath> inBody;
  EXPECT_EQ(runProgram(machine,
                       [&](Runtime&) {
                         bodyThread = std::this_thread::get_id();
                         inBody = activeArithmeticPath();
                         raiseFatal(kDivisionByZero);
                       }),
            kDivisionByZero);
  EXPECT_EQ(bodyThread, machine.programThread);
  EXPECT_NE(bodyThread, std::this_thread::get_id());
  EXPECT_EQ(inBody, ArithmeticPath::software) << "the settings are made where the run computes";
}

}  // namespace
}  // namespace vornellumbrik
