// The engineering of the calculator: from the entered voltages, currents, core
// section and turns coefficient, the secondary power, the core section that
// power requires, the primary current, the turns of every winding and the wire
// size of every winding.
//
// Every formula is worked out left to right in the working precision and
// rounded to single precision when its result is stored; a stored result
// enters later formulas in its rounded form. Each stored result is one line of
// the dialogue and begins with that line's check point.
#pragma once

#include <cstdint>

#include "console/runtime.h"

namespace vornellumbrik {

// What the user entered (units as the prompts state them).
struct DesignInputs {
  float U1 = 0;  // primary voltage, V
  float U2 = 0;  // voltage of the first (or only) secondary, V
  float U3 = 0;  // voltage of the second secondary, V
  float I2 = 0;  // current of the first (or only) secondary, A
  float I3 = 0;  // current of the second secondary, A
  float S = 0;   // working cross-section of the core, cm^2
  float k = 0;   // turns coefficient: k / S turns per volt
};

// What the calculator works out.
struct WindingDesign {
  float P = 0;     // total secondary power, V*A
  float P1 = 0;    // power of the first secondary (two windings)
  float P2 = 0;    // power of the second secondary (two windings)
  float Sreq = 0;  // core section the power requires, cm^2
  float I1 = 0;    // primary current, A
  float W1 = 0;    // primary turns
  float W2 = 0;    // turns of the first (or only) secondary
  float W3 = 0;    // turns of the second secondary
  float D1 = 0;    // wire size of the primary, mm^2
  float D2 = 0;    // wire size of the first (or only) secondary
  float D3 = 0;    // wire size of the second secondary
};

enum class Windings : std::uint8_t { one, two };

// The secondary power: line 90 for one winding; lines 400, 410 and 420 (the
// sum of the two stored powers) for two.
void computePower(Runtime& rt, const DesignInputs& in, WindingDesign& out, Windings windings);

// Sreq = P ^ 0.5 * 1.2, on `line` (the number of the k entry's tone line).
// A negative P stops the program there with "Illegal function call".
void computeCoreRequirement(Runtime& rt, WindingDesign& out, std::uint16_t line);

// The core is too weak for the power when S < Sreq; an equal section is enough.
bool coreIsWeak(const DesignInputs& in, const WindingDesign& out);

// Lines 120-160: I1, W1, W2, D1, D2 for one secondary.
void computeSingle(Runtime& rt, const DesignInputs& in, WindingDesign& out);

// Lines 450-510: I1, W1, W2, W3, D1, D2, D3 for two secondaries.
void computeDual(Runtime& rt, const DesignInputs& in, WindingDesign& out);

}  // namespace vornellumbrik
