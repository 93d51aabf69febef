// The calculation dialogue: the whole of the program's own behaviour, one
// straight-line question-and-answer procedure.
#pragma once

#include "console/runtime.h"

namespace vornellumbrik {

// Runs the dialogue once; every one of its ends throws the ProgramStop of
// endProgram, so it never returns.
[[noreturn]] void runDialogue(Runtime& runtime);

}  // namespace vornellumbrik
