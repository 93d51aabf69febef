// The design formulas, one stored result per line.
#include "dialogue/winding_design.h"

#include "numeric/arithmetic.h"

namespace vornellumbrik {
namespace {

// The constants of the formulas, each the single nearest to its decimal.
constexpr float kSquareRoot = 0.5F;
constexpr float kCoreFactor = 1.2F;           // bits 3F99999A
constexpr float kSecondaryAllowance = 1.03F;  // bits 3F83D70A
constexpr float kWireFactor = 0.72F;          // bits 3F3851EC

// k / S * U, the turns of a winding without allowance.
Working turns(const DesignInputs& in, float volts) {
  return Working(in.k) / in.S * volts;
}

// The wire size for a current: I ^ 0.5 * 0.72.
Working wire(float amperes) {
  return power(amperes, kSquareRoot) * kWireFactor;
}

}  // namespace

void computePower(Runtime& rt, const DesignInputs& in, WindingDesign& out, Windings windings) {
  if (windings == Windings::one) {
    rt.pollBreak(90);
    out.P = storeSingle(Working(in.U2) * in.I2);
    return;
  }
  rt.pollBreak(400);
  out.P1 = storeSingle(Working(in.U2) * in.I2);
  rt.pollBreak(410);
  out.P2 = storeSingle(Working(in.U3) * in.I3);
  rt.pollBreak(420);
  out.P = storeSingle(Working(out.P1) + out.P2);
}

void computeCoreRequirement(Runtime& rt, WindingDesign& out, std::uint16_t line) {
  rt.pollBreak(line);
  out.Sreq = storeSingle(power(out.P, kSquareRoot) * kCoreFactor);
}

bool coreIsWeak(const DesignInputs& in, const WindingDesign& out) {
  return compareNumbers(in.S, out.Sreq) == Ordering::less;
}

void computeSingle(Runtime& rt, const DesignInputs& in, WindingDesign& out) {
  rt.pollBreak(120);
  out.I1 = storeSingle(Working(out.P) / in.U1);
  rt.pollBreak(130);
  out.W1 = storeSingle(turns(in, in.U1));
  rt.pollBreak(140);
  out.W2 = storeSingle(turns(in, in.U2) * kSecondaryAllowance);
  rt.pollBreak(150);
  out.D1 = storeSingle(wire(out.I1));
  rt.pollBreak(160);
  out.D2 = storeSingle(wire(in.I2));
}

void computeDual(Runtime& rt, const DesignInputs& in, WindingDesign& out) {
  rt.pollBreak(450);
  out.I1 = storeSingle(Working(out.P) / in.U1);
  rt.pollBreak(460);
  out.W1 = storeSingle(turns(in, in.U1));
  rt.pollBreak(470);
  out.W2 = storeSingle(turns(in, in.U2) * kSecondaryAllowance);
  rt.pollBreak(480);
  out.W3 = storeSingle(turns(in, in.U3) * kSecondaryAllowance);
  rt.pollBreak(490);
  out.D1 = storeSingle(wire(out.I1));
  rt.pollBreak(500);
  out.D2 = storeSingle(wire(in.I2));
  rt.pollBreak(510);
  out.D3 = storeSingle(wire(in.I3));
}

}  // namespace vornellumbrik
