// The dialogue flow. (Placeholder: asks one number and ends.)
#include "dialogue/dialogue.h"

namespace vornellumbrik {

void runDialogue(Runtime& rt) {
  rt.pollBreak(0);
  const float answer = rt.inputNumber("U1 ", true);
  rt.console.printNumber(answer, ItemEnd::endLine);
  endProgram();
}

}  // namespace vornellumbrik
