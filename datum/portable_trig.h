// Sine, cosine and arctangent by a fixed sequence of IEEE double operations
// in this file, so that the programs (glibc) and the page (WebAssembly's own
// libm) get the same bits from the same point: the libraries' functions
// differ in the last bit now and then, and a last bit can turn the eighth
// decimal of a coordinate near a tie. Within an ulp or so of the true values.
#pragma once

namespace datum {

struct SineCosine {
  double sine = 0;
  double cosine = 1;
};

// Of an angle in radians, up to 2^20 quarter turns either way (NaNs beyond).
SineCosine sine_cosine(double radians);

// In radians, in [-pi/2, pi/2].
double arctangent(double x);

// The angle of (x, y) in radians, in [-pi, pi], as atan2(y, x).
double arctangent2(double y, double x);

}  // namespace datum
