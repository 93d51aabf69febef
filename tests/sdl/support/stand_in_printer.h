// A stand-in `lp` for a program's PATH, in a directory of its own: one that
// takes each job (its words, its text and "end" once its input is closed,
// appended to a file), or one that never ends (it writes its process id to
// the file and sleeps). A hanging one still running when the object goes is
// ended by that id.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/temp_directory.h"

namespace vornellumbrik::test {

class StandInPrinter {
 public:
  enum class Lp { taking, hanging };
  explicit StandInPrinter(Lp lp = Lp::taking);
  ~StandInPrinter();
  StandInPrinter(const StandInPrinter&) = delete;
  StandInPrinter& operator=(const StandInPrinter&) = delete;

  // PATH=, this directory first.
  std::string path() const { return "PATH=" + directory_.path() + ":/usr/bin:/bin"; }
  // What the jobs left in the file so far.
  std::string printed() const;
  // A hanging lp's process id, once it has started; else 0.
  pid_t hangingPid() const;

 private:
  std::string jobs() const { return directory_.file("jobs"); }

  TempDirectory directory_{"vl-lp"};
  Lp lp_;
};

}  // namespace vornellumbrik::test
