// The conversions between texts and numbers that fix every character of a part program: what a
// typed parameter reads as (text_to_number.cpp) and how a number is written (number_to_text.cpp).
//
// Takes texts and doubles, gives doubles and texts. All functions are pure: no state, no locale,
// no dependence on the caller's floating-point rounding mode, no error reports (every text has a
// number and every number a text).
//
//   TextToNumber(" \xA3\xB1\xA3\xB2.5mm")  -> 12.5  (full-width 12, ".5", the rest ignored)
//   TextToNumber("0.1")                    -> 0x1.999999999999ap-4, also under FE_DOWNWARD
//   NumberToText(0.1 + 0.2)                -> "0.3"
//   NumberToText(0.0001f)                  -> "9.999999747379e-005"
//   NumberToPlainText(0.0001f)             -> "0.00009999999747379"
#pragma once

#include <cstddef>
#include <string_view>

#include "gcode/text/text.h"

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
CodePageText NumberToText(double value);

// How many bytes past the end of its text a writer below may overwrite: it stores its pieces
// with fixed sizes, which is faster than exact ones.
inline constexpr std::size_t kNumberTextSlack = 16;

// The room WriteNumberText needs.
inline constexpr std::size_t kNumberTextRoom = kMaxNumberTextLength + kNumberTextSlack;

// The same text written to [first, last), which must hold at least kNumberTextRoom bytes
// (checked in debug builds); returns the end of the text. Lets a caller build a long text
// without a temporary per number.
char* WriteNumberText(double value, char* first, char* last);

// The same 13 significant digits as NumberToText, always in plain decimal form, as G-code
// needs: 1e+014 is written "100000000000000" and 1e-005 "0.00001". The texts of infinities and
// not-a-number are those of NumberToText.
CodePageText NumberToPlainText(double value);

// The longest text NumberToPlainText writes: a sign, "0.", 323 zeros and 13 digits, for the
// values just above the smallest subnormal.
inline constexpr std::size_t kMaxPlainNumberTextLength = 339;

// The plain text written to [first, last), which must hold the text and kNumberTextSlack bytes
// after it (checked in debug builds); returns the end of the text.
char* WritePlainNumberText(double value, char* first, char* last);

}  // namespace gcode
