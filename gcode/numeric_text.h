// The conversions between texts and numbers that fix every character of a part program: what a
// typed parameter reads as, how a number is written, and how a number is cut to whole units.
//
// Takes texts and doubles, gives doubles, texts and 32-bit integers. All functions are pure: no
// state, no locale, no dependence on the caller's floating-point mode, no error reports (every
// text has a number and every number a text).
//
//   TextToNumber(" \xA3\xB1\xA3\xB2.5mm")  -> 12.5  (full-width 12, ".5", the rest ignored)
//   NumberToText(0.1 + 0.2)                -> "0.3"
//   NumberToText(0.0001f)                  -> "9.999999747379e-005"
//   NumberToPlainText(0.0001f)             -> "0.00009999999747379"
//   TruncateToInteger(3000000000.0)        -> -1294967296
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gcode/text.h"

namespace gcode {

// The number a typed text starts with: full-width forms fold to ASCII, leading blanks are
// skipped, the longest number prefix counts and the rest is ignored. No number reads as +0;
// a value beyond the double range becomes an infinity of its sign, one below it a zero of its
// sign.
double TextToNumber(std::string_view text);

// The longest text NumberToText writes.
inline constexpr std::size_t kMaxNumberTextLength = 20;

// The value with 13 significant digits: the exact value rounded half up to 17 digits and that
// rounded half up to 13, trailing zeros removed, plain form for decimal exponents -4..12 and
// otherwise d.ddde±NNN. Infinities and not-a-number have fixed texts ("1.#INF", "-1.#IND" …).
Text NumberToText(double value);

// The room WriteNumberText needs: it stores its pieces with fixed sizes, which is faster than
// exact ones, and so may write past the end of the text it returns.
inline constexpr std::size_t kNumberTextRoom = 32;

// The same text written to `out`, which must have room for kNumberTextRoom bytes; returns the
// end of the text. Lets a caller build a long text without a temporary per number.
char* WriteNumberText(double value, char* out);

// The same 13 significant digits as NumberToText, always in plain decimal form, as G-code
// needs: 1e+014 is written "100000000000000" and 1e-005 "0.00001". The texts of infinities and
// not-a-number are those of NumberToText.
Text NumberToPlainText(double value);

// The longest text NumberToPlainText writes: a sign, "0.", 323 zeros and 13 digits, for the
// values just above the smallest subnormal.
inline constexpr std::size_t kMaxPlainNumberTextLength = 339;

// How many bytes past the end of its text WritePlainNumberText may overwrite.
inline constexpr std::size_t kPlainNumberTextSlack = 16;

// The plain text written to `out`, which must have room for the text and kPlainNumberTextSlack
// bytes after it; returns the end of the text.
char* WritePlainNumberText(double value, char* out);

// Rounds toward zero to 64 bits (not-a-number, infinities and magnitudes of 2^63 or more give
// -2^63) and keeps the low 32 bits, so large values wrap.
std::int32_t TruncateToInteger(double value);

}  // namespace gcode
