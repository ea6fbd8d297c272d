// libFuzzer target: ReadToolpath never crashes on any bytes, and what it gives holds together:
// every number of every move is finite, an arc turns more than nothing, a dwell stays put and
// lasts a time, every move starts where the one before ended unless an offset changed between
// or a probe stopped short, lines lie inside the text and only grow where no subroutine or loop
// runs them again, and every message is valid UTF-8. MeasureToolpath takes whatever it gives,
// and its box is finite.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gcode/figures/toolpath_figures.h"
#include "gcode/geometry/arc_geometry.h"
#include "gcode/reader/toolpath.h"

namespace {

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 4;
        if (lead >= 0xF8 || (lead >= 0x80 && lead < 0xC2) || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

bool IsFinite(const gcode::Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;

    const gcode::Toolpath path = gcode::ReadToolpath(text);
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Subroutines and loops run lines again, and earlier ones.
    const bool flow = upper.find('O') != std::string::npos || upper.find("M9") != std::string::npos;
    // A code may also be computed: G[90+2].
    // A probe ends its move short of where the next begins (G38).
    const bool offsets =
        upper.find_first_of("#[") != std::string::npos || upper.find("G1") != std::string::npos ||
        upper.find("G38") != std::string::npos || upper.find("G4") != std::string::npos ||
        upper.find("G5") != std::string::npos || upper.find("G9") != std::string::npos;
    gcode::Point at;
    std::size_t line = 1;
    for (const gcode::Move& move : path.moves) {
        if (!IsFinite(move.end) || !IsFinite(move.centre) || !std::isfinite(move.startRadius) ||
            !std::isfinite(move.endRadius) || !std::isfinite(move.feedRate)) {
            std::abort();
        }
        if (gcode::IsArc(move) && !(move.sweep > 0 && std::isfinite(move.sweep))) std::abort();
        if (move.kind == gcode::MoveKind::Dwell &&
            (!(move.seconds >= 0) || !std::isfinite(move.seconds) || move.start.x != move.end.x ||
             move.start.y != move.end.y || move.start.z != move.end.z)) {
            std::abort();
        }
        if (!std::isfinite(gcode::MoveLength(move))) std::abort();
        // Only an offset the program sets (G10, G43, G49, G54 to G59.3, G92) moves the start
        // of the next move off the end of the last, to the same place in the new coordinates.
        if (!offsets && (move.start.x != at.x || move.start.y != at.y || move.start.z != at.z)) {
            std::abort();
        }
        if ((!flow && move.line < line) || move.line < 1 || move.line > lines) std::abort();
        at = move.end;
        line = move.line;
    }
    line = 1;
    for (const gcode::Problem& problem : path.problems) {
        if ((!flow && problem.line < line) || problem.line < 1 || problem.line > lines) {
            std::abort();
        }
        if (problem.message.empty() || !IsUtf8(problem.message)) std::abort();
        line = problem.line;
    }
    const gcode::ToolpathFigures figures = gcode::MeasureToolpath(path.moves);
    if (figures.plunges > path.moves.size()) std::abort();
    if (figures.bounds && (!IsFinite(figures.bounds->min) || !IsFinite(figures.bounds->max))) {
        std::abort();
    }
    return 0;
}
