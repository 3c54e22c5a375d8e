#include "portable_trig.h"

#include <array>
#include <cmath>

namespace datum {

namespace {

// Minimax polynomials on [-pi/4, pi/4] (the classic ones of Sun's fdlibm,
// good to under an ulp there).
constexpr double sine_1 = -1.66666666666666324348e-01;
constexpr double sine_2 = 8.33333333332248946124e-03;
constexpr double sine_3 = -1.98412698298579493134e-04;
constexpr double sine_4 = 2.75573137070700676789e-06;
constexpr double sine_5 = -2.50507602534068634195e-08;
constexpr double sine_6 = 1.58969099521155010221e-10;
constexpr double cosine_1 = 4.16666666666666019037e-02;
constexpr double cosine_2 = -1.38888888888741095749e-03;
constexpr double cosine_3 = 2.48015872894767294178e-05;
constexpr double cosine_4 = -2.75573143513906633035e-07;
constexpr double cosine_5 = 2.08757232129817482790e-09;
constexpr double cosine_6 = -1.13596475577881948265e-11;

constexpr double pi = 3.14159265358979311600e+00;
constexpr double pi_low = 1.2246467991473531772e-16;  // pi less the double pi
constexpr int quarters_per_turn = 4;
constexpr double largest_quarters = 0x1p20;

// Of x + tail, |x| <= pi/4 and |tail| within an ulp of x.
double sine_near_zero(double x, double tail) {
  const double z = x * x;
  const double v = z * x;
  const double r = sine_2 + z * (sine_3 + z * (sine_4 + z * (sine_5 + z * sine_6)));
  return x - ((z * (0.5 * tail - v * r) - tail) - v * sine_1);
}

double cosine_near_zero(double x, double tail) {
  const double z = x * x;
  const double r = z * (cosine_1 + z * (cosine_2 + z * (cosine_3 + z * (cosine_4 + z * (cosine_5 + z * cosine_6)))));
  const double half = 0.5 * z;
  const double w = 1 - half;
  // 1 - z/2 + z r - x tail, the rounding error of 1 - z/2 put back.
  return w + (((1 - w) - half) + (z * r - x * tail));
}

// pi/2 as a double of 33 bits (so that any whole multiple up to 2^20 of it
// is exact) and the rest of it; and that rest again as 33 bits and a rest,
// for an angle right beside a quarter turn, where the first rest's rounding
// would be most of what is left.
constexpr double half_pi_high = 1.57079632673412561417e+00;
constexpr double half_pi_rest = 6.07710050650619224932e-11;
constexpr double half_pi_second = 6.07710050630396597660e-11;
constexpr double half_pi_second_rest = 2.02226624879595063154e-21;
// Left with less than this part of the angle, the second split is taken.
constexpr double cancelled_part = 0x1p-16;
constexpr double quarters_per_radian = 6.36619772367581382433e-01;  // 2/pi

// The arctangent's reduction points 0.5, 1, 1.5, infinity: their
// arctangents split into a double and the rest.
constexpr std::array<double, 4> atan_high = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                             9.82793723247329054082e-01, 1.57079632679489655800e+00};
constexpr std::array<double, 4> atan_low = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                            1.39033110312309984516e-17, 6.12323399573676603587e-17};
constexpr std::array<double, 11> atan_terms = {
    3.33333333333329318027e-01, -1.99999999998764832476e-01, 1.42857142725034663711e-01, -1.11111104054623557880e-01,
    9.09088713343650656196e-02, -7.69187620504482999495e-02, 6.66107313738753120669e-02, -5.83357013379057348645e-02,
    4.97687799461593236017e-02, -3.65315727442169155270e-02, 1.62858201153657823623e-02};
// Where each reduction point takes over: halfway (in the polynomial's
// error) between it and its neighbours 0, 0.5, 1, 1.5 and infinity.
constexpr double to_half = 0.4375;
constexpr double to_one = 0.6875;
constexpr double to_one_and_a_half = 1.1875;
constexpr double to_infinity = 2.4375;
constexpr double one_and_a_half = 1.5;
// Beyond these the arctangent is its first term, or pi/2, to the last bit.
constexpr double atan_tiny = 0x1p-27;
constexpr double atan_huge = 0x1p66;

}  // namespace

SineCosine sine_cosine(double radians) {
  // The angle less a whole number of quarter turns, as a double and the
  // rest; past 2^20 quarter turns the multiple is no longer exact.
  const double quarters = std::round(radians * quarters_per_radian);
  if (!(std::fabs(quarters) < largest_quarters)) return {std::nan(""), std::nan("")};
  double near = radians - quarters * half_pi_high;
  double rest = quarters * half_pi_rest;
  double x = near - rest;
  if (std::fabs(x) < cancelled_part * std::fabs(radians)) {
    const double first = near;
    const double second = quarters * half_pi_second;
    near = first - second;
    rest = quarters * half_pi_second_rest - ((first - near) - second);
    x = near - rest;
  }
  const double tail = (near - x) - rest;
  const double sine = sine_near_zero(x, tail);
  const double cosine = cosine_near_zero(x, tail);
  int quarter = static_cast<int>(std::fmod(quarters, quarters_per_turn));
  if (quarter < 0) quarter += quarters_per_turn;
  switch (quarter) {
    case 0:
      return {sine, cosine};
    case 1:
      return {cosine, -sine};
    case 2:
      return {-sine, -cosine};
    default:
      return {-cosine, sine};
  }
}

double arctangent(double x) {
  if (std::isnan(x)) return x;
  const double size = std::fabs(x);
  if (size >= atan_huge) return std::copysign(atan_high[3] + atan_low[3], x);
  if (size < atan_tiny) return x;
  int point = -1;
  double t = x;
  // The arctangent of size is that of the point plus that of t, t small.
  if (size >= to_half) {
    if (size < to_one) {
      point = 0;
      t = (2 * size - 1) / (2 + size);
    } else if (size < to_one_and_a_half) {
      point = 1;
      t = (size - 1) / (size + 1);
    } else if (size < to_infinity) {
      point = 2;
      t = (size - one_and_a_half) / (1 + one_and_a_half * size);
    } else {
      point = 3;
      t = -1 / size;
    }
  }
  const double z = t * t;
  const double w = z * z;
  const auto& a = atan_terms;
  const double odd = z * (a[0] + w * (a[2] + w * (a[4] + w * (a[6] + w * (a[8] + w * a[10])))));
  const double even = w * (a[1] + w * (a[3] + w * (a[5] + w * (a[7] + w * a[9]))));
  if (point < 0) return t - t * (odd + even);
  const auto index = static_cast<std::size_t>(point);
  const double angle = atan_high[index] - ((t * (odd + even) - atan_low[index]) - t);
  return std::copysign(angle, x);
}

double arctangent2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (x == 0) {
    if (y == 0) return std::signbit(x) ? std::copysign(pi, y) : y;
    return std::copysign(atan_high[3] + atan_low[3], y);
  }
  const double z = arctangent(std::fabs(y / x));
  if (x > 0) return std::copysign(z, y);
  return std::copysign(pi - (z - pi_low), y);
}

}  // namespace datum
