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

namespace vornellumbrik {

struct Platform {
  platform::TextScreen& screen;
  platform::Keyboard& keyboard;
  platform::StandardStreams& streams;
  platform::Printer& printer;
  platform::ToneGenerator& toneGenerator;
  platform::PeriodicTimer& timer;
  platform::Doorbell& doorbell;
  platform::ProcessServices& process;
};

}  // namespace vornellumbrik
