// The parts of one platform, handed down from whoever built them: main on the
// real system, a test on the in-memory one.
#pragma once

#include "platform/doorbell.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/process_services.h"
#include "platform/standard_streams.h"
#include "platform/text_screen.h"
#include "platform/tone_generator.h"

namespace vornellumbrik::platform {

struct Platform {
  TextScreen& screen;
  Keyboard& keyboard;
  StandardStreams& streams;
  Printer& printer;
  ToneGenerator& toneGenerator;
  PeriodicTimer& timer;
  Doorbell& doorbell;
  ProcessServices& process;
};

}  // namespace vornellumbrik::platform
