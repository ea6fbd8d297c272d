// Test support: the two reference programs, 100 x 60, depth 1, step 0.5, tool 6, with corner
// radius 0 and 10, byte for byte.
#pragma once

// The outline runs at the part's size plus the tool's diameter, 100 + 6 = 106 by 60 + 6 = 66, in
// passes at Z-0.5 and Z-1; lines end in CRLF and the program ends in "%" with no line break.
inline constexpr char kSquareReferenceProgram[] =
    "O2017\r\nG00 G54 G90 X0 Y0\r\nM03 S9000 F200\r\nG00 Z5\r\nG00 X0 Y0\r\n\r\n"
    "G00 X0 Y0\r\n"
    "G01 Z-0.5\r\nG01 X0 Y66\r\nG01 X106 Y66\r\nG01 X106 Y0\r\nG01 X0 Y0\r\n\r\n"
    "G01 Z-1\r\nG01 X0 Y66\r\nG01 X106 Y66\r\nG01 X106 Y0\r\nG01 X0 Y0\r\n\r\n"
    "G00 Z5\r\nG00 X0 Y0\r\nG00 Z15\r\nM05\r\nM30\r\n%";

// The corner arcs take radius 10 + 3 = 13, the part's corner radius plus the tool's.
inline constexpr char kArcReferenceProgram[] =
    "O2017\r\nG00 G54 G90 X0 Y0\r\nM03 S9000 F200\r\nG00 Z5\r\nG00 X0 Y0\r\n\r\n"
    "G00 X0 Y13\r\n"
    "G01 Z-0.5\r\nG01 X0 Y53\r\nG02 X13 Y66 R13\r\nG01 X93 Y66\r\nG02 X106 Y53 R13\r\n"
    "G01 X106 Y13\r\nG02 X93 Y0 R13\r\nG01 X13 Y0\r\nG02 X0 Y13 R13\r\n\r\n"
    "G01 Z-1\r\nG01 X0 Y53\r\nG02 X13 Y66 R13\r\nG01 X93 Y66\r\nG02 X106 Y53 R13\r\n"
    "G01 X106 Y13\r\nG02 X93 Y0 R13\r\nG01 X13 Y0\r\nG02 X0 Y13 R13\r\n\r\n"
    "G00 Z5\r\nG00 X0 Y0\r\nG00 Z15\r\nM05\r\nM30\r\n%";
