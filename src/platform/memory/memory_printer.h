// A printer in memory: records what it is sent, or fails on demand.
#pragma once

#include <string>
#include <vector>

#include "platform/printer.h"

namespace vornellumbrik::platform {

class MemoryPrinter final : public Printer {
 public:
  bool writePrinter(std::span<const std::uint8_t> bytes) override;
  void finishJob() override;

  void failWrites(bool fail) { fail_ = fail; }
  const std::string& current() const { return current_; }
  const std::vector<std::string>& finishedJobs() const { return jobs_; }

 private:
  bool fail_ = false;
  bool open_ = false;
  std::string current_;
  std::vector<std::string> jobs_;
};

}  // namespace vornellumbrik::platform
