// The part program that mills a closed rectangular contour, with square corners or corner
// arcs, in depth passes: a pure function of the six typed parameters.
//
// Takes the six texts as typed; gives the whole program, or the reason there is none (the
// first empty box, or more passes than kMaxPassCount). Never shows anything, never touches a
// file, keeps no state: the same texts always give the same program, in every floating-point
// rounding mode. Every coordinate and depth is written in plain decimal form with at most 13
// significant digits.
//
//   {"100", "60", "1", "0.5", "6", "0"}      -> ContourProgram of 2 passes, 237 bytes; its first
//                                               pass is the lines G01 Z-0.5, G01 X0 Y66,
//                                               G01 X106 Y66, G01 X106 Y0, G01 X0 Y0 and an
//                                               empty line
//   {"100", "60", "1", "0.0001", "6", "0"}   -> ContourProgram of 10000 passes, the first at
//                                               "G01 Z-0.00009999999747379"
//   {"100", "60", "5001", "0.5", "6", "10"}  -> TooManyPasses{10002}
//   WholeMillimetres("12.7mm")               -> 12
//   TruncateToInteger(3000000000.0)          -> -1294967296
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "gcode/text/numeric_text.h"

namespace gcode {

// Opens every program: program number, work system and absolute coordinates, spindle on, feed,
// safe height, start point, then an empty line.
inline constexpr std::string_view kProgramHeader =
    "O2017\r\nG00 G54 G90 X0 Y0\r\nM03 S9000 F200\r\nG00 Z5\r\nG00 X0 Y0\r\n\r\n";
// Closes every program: up, home, clear, spindle off, end; no line break after the "%".
inline constexpr std::string_view kProgramFooter =
    "G00 Z5\r\nG00 X0 Y0\r\nG00 Z15\r\nM05\r\nM30\r\n%";

// More passes than this are refused before any text is built: a tiny step against a large
// depth would otherwise run for minutes and fill memory. The quotient depth / step itself is
// judged, so a count far beyond 32 bits is refused too, and a negative one of the same size.
inline constexpr std::int32_t kMaxPassCount = 10'000;

// The six inputs, in the order an operator gives them.
enum class ContourInput { Length, Width, Depth, StepDown, ToolDiameter, CornerRadius };

// The texts as typed, in millimetres.
struct ContourParameters {
    CodePageText length;
    CodePageText width;
    CodePageText depth;
    CodePageText stepDown;
    CodePageText toolDiameter;
    CodePageText cornerRadius;
};

// The first of length, width, depth, step-down and tool diameter that is empty. (The corner
// radius may be empty: it then reads as 0, square corners.)
struct MissingInput {
    ContourInput input;
};

// Depth / step, whose whole part is beyond kMaxPassCount in magnitude.
struct TooManyPasses {
    double quotient;
};

struct ContourProgram {
    CodePageText text;
    std::int32_t passCount;  // the passes in the text, 0 when the quotient gave none
};

using GenerationOutcome = std::variant<MissingInput, TooManyPasses, ContourProgram>;

GenerationOutcome GenerateContourProgram(const ContourParameters& parameters);

// The whole millimetres a typed length, width, depth, diameter or radius stands for: its
// number (TextToNumber) cut toward zero by TruncateToInteger.
std::int32_t WholeMillimetres(std::string_view typed);

// Rounds toward zero to 64 bits (not-a-number, infinities and magnitudes of 2^63 or more give
// -2^63) and keeps the low 32 bits, so large values wrap.
std::int32_t TruncateToInteger(double value);

// The float nearest to `value` (ties to even; beyond the float range an infinity of its sign),
// as a conversion in the default rounding mode gives it, whatever the caller's mode.
float NearestFloat(double value);

// depth / step with both widened exactly, the quotient rounded to a 64-bit significand (to
// nearest, ties to even) and that rounded to a double. Computed with integers, so it is the
// same on every machine and in every floating-point mode.
double ExtendedQuotient(std::int32_t depth, float step);

}  // namespace gcode
