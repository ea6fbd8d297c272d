// A CAM-like program of 10 MB or of 100 MB, generated once per run: 3D surfacing, a raster of
// short G1 moves whose Z follows a surface. Rows 0.1 mm apart across a 100 mm square, 0.2 mm
// moves along them, until the size is written; Z a gentle wave, as a finishing pass over a
// mould leaves it. Past 1000 rows the raster starts again over the same square.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string MakeSurfacingProgram(std::size_t megabytes) {
    std::string program = "G21 G90 G17 G54\nT1 M6\nS12000 M3\nG0 Z5\nG0 X0 Y0\nG1 Z0 F1500\n";
    program.reserve(megabytes << 20);
    char line[64];
    for (int row = 0; program.size() < (megabytes << 20) - 64; ++row) {
        const double y = (row % 1000) * 0.1;
        for (int step = 0; step <= 500 && program.size() < (megabytes << 20) - 64; ++step) {
            const double x = row % 2 == 0 ? step * 0.2 : 100 - step * 0.2;
            const double z = -1 - 0.5 * std::sin(x / 7) * std::cos(y / 9);
            std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f Z%.4f\n", x, y, z);
            program += line;
        }
    }
    return program + "G0 Z5\nM30\n";
}

// The program of 10 or of 100 MB.
inline const std::string& SurfacingProgram(std::int64_t megabytes) {
    if (megabytes == 10) {
        static const std::string ten = MakeSurfacingProgram(10);
        return ten;
    }
    static const std::string hundred = MakeSurfacingProgram(100);
    return hundred;
}
