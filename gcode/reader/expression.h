// The values of a line as LinuxCNC's interpreter reads them where a number may stand: a number,
// a parameter (#3, #<depth>, ##2, #[1+2]), an expression in brackets, a function (SIN[30],
// ATAN[1]/[2]), each with any number of signs before it.
//
// An expression is [a op b op ...]: ** first, then * / MOD, then + -, then EQ NE GT GE LT LE,
// then AND OR XOR, each level from left to right; the comparisons and logic give 1 or 0 (EQ and
// NE within 0.0001, the others exactly), and angles are in degrees. What the controller refuses is
// a problem: a division by zero, the root or logarithm of what has none, a negative number to a
// fractional power, an unknown function, a result that is not a finite number, a parameter that
// does not exist. Pure: reads the values it is given.
//
//   cursor on "[1+2*3**2] Y#1" -> ReadValue gives 19 and leaves the cursor on "Y"
//   cursor on "ATAN[1]/[-1]"   -> 135
//   cursor on "[1/[2-2]]"      -> the problem "除数为零"
#pragma once

#include <optional>

#include "gcode/reader/parameters.h"
#include "gcode/reader/program_lexer.h"

namespace gcode {

// Reads the value at the cursor and moves past it.
std::optional<LineProblem> ReadValue(ProgramCursor& cursor, const ParameterValues& values,
                                     double& value);

// A value that must be a whole number (a parameter's number): within 0.0001 of one.
std::optional<LineProblem> ReadInteger(ProgramCursor& cursor, const ParameterValues& values,
                                       int& value);

// Reads "#…=value" at the cursor (on the "#") and moves past it.
std::optional<LineProblem> ReadAssignment(ProgramCursor& cursor, const ParameterValues& values,
                                          Assignment& assignment);

// Whether the name at the cursor is a function's, which starts a value.
bool AtFunction(const ProgramCursor& cursor);

}  // namespace gcode
