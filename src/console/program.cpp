// The start-up path: everything a run does before and after its body.
#include "console/program.h"

#include <new>
#include <optional>
#include <string>

#include "numeric/arithmetic.h"

namespace vornellumbrik {
namespace {

// The handlers that route the machine's requests into this run; taken away
// again before the run's state is gone.
class MachineRequests {
 public:
  MachineRequests(platform::Machine& machine, Runtime& runtime) : machine_(machine) {
    machine.onTermination([&runtime](platform::Termination termination) {
      runtime.keyWatcher.requestStop(StopReason{StopKind::terminated, 0, termination.code});
    });
    machine.onOutputClosed([] {
      throw ProgramStop{StopReason{StopKind::outputClosed, 0, {}}, {}};
    });
  }
  ~MachineRequests() {
    machine_.onTermination({});
    machine_.onOutputClosed({});
  }
  MachineRequests(const MachineRequests&) = delete;
  MachineRequests& operator=(const MachineRequests&) = delete;

 private:
  platform::Machine& machine_;
};

// The start-up steps and the body; returns the stop that ended them.
ProgramStop startAndRun(Runtime& runtime, const std::optional<std::string>& echo,
                        const ProgramBody& body) {
  try {
    runtime.start();
    // The NO87 echo goes to standard output before the body's first
    // statement; it is written once the console knows whether that output is
    // the screen (where the dialogue's first clear removes it) or a file.
    if (echo) runtime.console.writeStandardOutput(*echo + "\r\n");
    body(runtime);
    endProgram();
  } catch (const ProgramStop& stop) {
    return stop;
  } catch (const std::bad_alloc&) {
    return ProgramStop{StopReason{StopKind::fatalError, kOutOfMemory, {}}, {}};
  }
}

int runHere(platform::Machine& machine, const ProgramBody& body) {
  // The arithmetic settings come first.
  const std::optional<std::string> no87 = machine.platform().process.environmentVariable("NO87");
  const ArithmeticSettings arithmetic = establishArithmetic(no87 ? no87->c_str() : nullptr);
  Runtime runtime(machine.platform(), arithmetic.path);
  runtime.handBackPlatform = [&machine] { machine.close(); };
  StopReason end;
  {
    const MachineRequests requests(machine, runtime);
    try {
      end = runtime.stop(startAndRun(runtime, arithmetic.echo, body));
    } catch (...) {
      // A fault of the program itself: the terminal is still given back.
      machine.close();
      throw;
    }
  }
  machine.close();
  // A termination that came as late as the hand-back (the wait for a print
  // job) ended the run too.
  if (runtime.keyWatcher.stopRequested() && end.kind != StopKind::terminated) {
    end = StopReason{StopKind::terminated, 0, runtime.keyWatcher.stopTermination().code};
  }
  if (machine.outputLost()) end = StopReason{StopKind::outputClosed, 0, {}};
  return exitStatus(end, machine);
}

}  // namespace

int runProgram(platform::Machine& machine, const ProgramBody& body) {
  return machine.run([&machine, &body] { return runHere(machine, body); });
}

int exitStatus(const StopReason& reason, const platform::Machine& machine) {
  switch (reason.kind) {
    case StopKind::normalEnd:
      return 0;
    case StopKind::userBreak:
      return 130;
    case StopKind::fatalError:
      return reason.error != 0 ? reason.error : 255;
    case StopKind::terminated:
      return machine.terminationStatus(platform::Termination{reason.terminationCode});
    case StopKind::outputClosed:
      return machine.outputClosedStatus();
  }
  return 255;
}

}  // namespace vornellumbrik
