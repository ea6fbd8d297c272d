#include "testing/controller_interpreter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "gcode/geometry/arc_geometry.h"
#include "testing/process.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

// The numbers between the parentheses of one canonical call.
std::vector<double> Arguments(const std::string& call) {
    std::vector<double> values;
    const char* at = call.c_str() + call.find('(') + 1;
    for (char* end;; at = end + 1) {
        values.push_back(std::strtod(at, &end));
        if (*end != ',') break;
    }
    return values;
}

bool Calls(const std::string& line, const char* call) {
    return line.find(call) != std::string::npos;
}

// rs274 -g in out, its standard output discarded and its errors written to `errors`. It maps a
// tool table file in $HOME that every run truncates, so runs side by side (ctest -j) kill each
// other with SIGBUS; each gets `home` instead.
int Interpret(const std::filesystem::path& in, const std::filesystem::path& out,
              const std::filesystem::path& errors, const std::filesystem::path& home,
              const std::filesystem::path& toolTable, const std::filesystem::path& folder) {
    // The folder is where it looks for the files of subroutines a program calls.
    return RunProgram({.program = CONTROLLER_INTERPRETER,
                       .arguments = {"-g", "-t", toolTable.string(), in.string(), out.string()},
                       .environment = {"HOME=" + home.string()},
                       .folder = folder,
                       .output = {},  // discarded
                       .errors = errors});
}

}  // namespace

ControllerRun RunControllerInterpreter(std::string_view program, std::string_view toolTable,
                                       const SubroutineFolder& subroutines) {
    char pattern[] = "/tmp/contour-controller-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return {};
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "in.ngc", std::ios::binary) << program;
    {
        std::ofstream table(folder / "tools.tbl", std::ios::binary);
        if (!toolTable.empty()) {
            table << toolTable;
        } else {
            // Its pockets go up to 1000.
            for (int tool = 1; tool <= 1000; ++tool) {
                table << "T" << tool << " P" << tool << " Z0 D0\n";
            }
        }
    }
    for (const auto& [name, text] : subroutines.files) {
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    ControllerRun run;
    run.exitCode =
        Interpret(folder / "in.ngc", folder / "out.txt", folder / "errors.txt", folder,
                  folder / "tools.tbl", subroutines.folder.empty() ? folder : subroutines.folder);
    std::ifstream out(folder / "out.txt");
    double unit = 1;
    double feedRate = 0;  // mm/min, or mm per revolution
    bool perRevolution = false;
    double synchronised = 0;  // mm per turn
    double spindleSpeed = 0;
    gcode::Plane plane = gcode::Plane::XY;
    for (std::string line; std::getline(out, line);) {
        if (Calls(line, "USE_LENGTH_UNITS(CANON_UNITS_INCHES)")) unit = kMillimetresPerInch;
        if (Calls(line, "USE_LENGTH_UNITS(CANON_UNITS_MM)")) unit = 1;
        if (Calls(line, "SET_FEED_RATE(")) feedRate = Arguments(line)[0] * unit;
        if (Calls(line, "SET_FEED_MODE(")) perRevolution = Arguments(line)[1] == 1;
        if (Calls(line, "SET_SPINDLE_SPEED(")) spindleSpeed = Arguments(line)[1];
        if (Calls(line, "SELECT_PLANE(CANON_PLANE_XY)")) plane = gcode::Plane::XY;
        if (Calls(line, "SELECT_PLANE(CANON_PLANE_XZ)")) plane = gcode::Plane::ZX;
        if (Calls(line, "SELECT_PLANE(CANON_PLANE_YZ)")) plane = gcode::Plane::YZ;
        if (Calls(line, "PROGRAM_END(")) run.programEnded = true;
        // A thread's or rigid tap's feed follows the spindle, K per turn.
        if (Calls(line, "START_SPEED_FEED_SYNC(")) synchronised = Arguments(line)[0] * unit;
        if (Calls(line, "STOP_SPEED_FEED_SYNCH(")) synchronised = 0;
        const double feed = synchronised != 0 ? synchronised * spindleSpeed
                            : perRevolution   ? feedRate * spindleSpeed
                                              : feedRate;
        const bool traverse = Calls(line, "STRAIGHT_TRAVERSE(");
        // A probing move, which the controller on its own runs to its end: a feed.
        if (traverse || Calls(line, "STRAIGHT_FEED(") || Calls(line, "STRAIGHT_PROBE(")) {
            const auto v = Arguments(line);
            ControllerMove move;
            move.kind = traverse ? gcode::MoveKind::Rapid : gcode::MoveKind::Feed;
            move.end = {v[0] * unit, v[1] * unit, v[2] * unit};
            move.feedRate = traverse ? 0 : feed;
            move.millimetresPerUnit = unit;
            run.moves.push_back(move);
        } else if (Calls(line, "ARC_FEED(")) {
            // first end, second end, first centre, second centre, turns (negative clockwise),
            // end across the plane, a, b, c
            const auto v = Arguments(line);
            ControllerMove move;
            move.kind =
                v[4] < 0 ? gcode::MoveKind::ArcClockwise : gcode::MoveKind::ArcCounterClockwise;
            move.plane = plane;
            move.turns = static_cast<int>(std::fabs(v[4]));
            move.end = gcode::FromPlane({v[0] * unit, v[1] * unit}, v[5] * unit, plane);
            move.centre = gcode::FromPlane({v[2] * unit, v[3] * unit}, 0, plane);
            move.feedRate = feed;
            move.millimetresPerUnit = unit;
            run.moves.push_back(move);
        } else if (Calls(line, "RIGID_TAP(")) {
            // There, and back to where it began.
            const auto v = Arguments(line);
            const gcode::Point from = run.moves.empty() ? gcode::Point{} : run.moves.back().end;
            for (const gcode::Point& end :
                 {gcode::Point{v[0] * unit, v[1] * unit, v[2] * unit}, from}) {
                ControllerMove move;
                move.kind = gcode::MoveKind::Feed;
                move.end = end;
                move.feedRate = feed;
                move.millimetresPerUnit = unit;
                run.moves.push_back(move);
            }
        } else if (Calls(line, "DWELL(")) {
            ControllerMove move;
            move.kind = gcode::MoveKind::Dwell;
            move.seconds = Arguments(line)[0];
            move.end = run.moves.empty() ? gcode::Point{} : run.moves.back().end;
            move.millimetresPerUnit = unit;
            run.moves.push_back(move);
        }
    }
    // It prints "executing", the reason, then the line it refused.
    std::ifstream errors(folder / "errors.txt");
    for (std::string line; std::getline(errors, line);) {
        if (!line.empty() && run.exitCode != 0) run.refusedLine = line;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
}

namespace {

std::string LineText(std::string_view program, std::size_t number) {
    std::size_t begin = 0;
    for (std::size_t line = 1; line < number && begin != std::string_view::npos; ++line) {
        begin = program.find('\n', begin);
        if (begin != std::string_view::npos) ++begin;
    }
    if (begin == std::string_view::npos || begin > program.size()) return "";
    std::string_view text = program.substr(begin);
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return std::string(text);
}

// Whether the program turns cutter radius compensation on: the controller holds back the last
// move for the next corner then, and drops it when it stops at an error.
bool Compensates(std::string_view program) {
    std::string words;
    for (char c : program) {
        if (c != ' ' && c != '\t')
            words.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return words.find("G41") != std::string::npos || words.find("G42") != std::string::npos;
}

std::string Describe(const gcode::Point& p) {
    std::ostringstream text;
    text << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return text.str();
}

// The angle the controller's motion planner turns an arc through, worked out from the numbers
// rs274 printed the way the planner does: a whole turn when the end is within 1e-8 units of
// the start or on the start's ray, otherwise the angle between them, the long way round when
// the end lies behind; and a whole turn more for each further circle begun.
double PlannerSweep(const gcode::Point& startPoint, const ControllerMove& arc) {
    const double fuzz = 1e-8;
    const double unit = arc.millimetresPerUnit;
    const gcode::PlanePoint start = gcode::InPlane(startPoint, arc.plane);
    const gcode::PlanePoint end = gcode::InPlane(arc.end, arc.plane);
    const gcode::PlanePoint centre = gcode::InPlane(arc.centre, arc.plane);
    const double sx = (start.first - centre.first) / unit;
    const double sy = (start.second - centre.second) / unit;
    double ex = (end.first - centre.first) / unit;
    double ey = (end.second - centre.second) / unit;
    const double more = 2 * std::numbers::pi * (arc.turns - 1);
    if (std::hypot(ex - sx, ey - sy) < fuzz) return 2 * std::numbers::pi + more;
    const double radius = std::hypot(sx, sy);
    const double scale = radius / std::hypot(ex, ey);
    ex *= scale;
    ey *= scale;
    const double angle = std::acos(std::clamp((sx * ex + sy * ey) / (radius * radius), -1.0, 1.0));
    const double turn = arc.kind == gcode::MoveKind::ArcClockwise ? -1 : 1;
    return (turn * (sx * ey - sy * ex) < fuzz ? 2 * std::numbers::pi - angle : angle) + more;
}

std::string MoveDifference(const gcode::Move& move, const ControllerMove& expected) {
    // Half a unit of the fourth decimal, in mm, and a little for the binary value it printed.
    const double tolerance = 0.00005 * expected.millimetresPerUnit + 1e-9;
    std::ostringstream why;
    const auto near = [](double a, double b, double within) { return std::fabs(a - b) <= within; };
    const auto nearPoint = [&](const gcode::Point& a, const gcode::Point& b) {
        return near(a.x, b.x, tolerance) && near(a.y, b.y, tolerance) && near(a.z, b.z, tolerance);
    };
    if (move.kind != expected.kind) {
        why << "kind " << static_cast<int>(move.kind) << ", the controller "
            << static_cast<int>(expected.kind);
    } else if (!nearPoint(move.end, expected.end)) {
        why << "end " << Describe(move.end) << ", the controller " << Describe(expected.end);
    } else if (!near(move.feedRate, expected.feedRate, tolerance * 100)) {
        why << "feed rate " << move.feedRate << ", the controller " << expected.feedRate;
    } else if (move.kind == gcode::MoveKind::Dwell &&
               !near(move.seconds, expected.seconds, 0.00005)) {
        why << "dwell " << move.seconds << " s, the controller " << expected.seconds;
    } else if (gcode::IsArc(move)) {
        const gcode::PlanePoint centre = gcode::InPlane(move.centre, move.plane);
        const gcode::PlanePoint controllerCentre = gcode::InPlane(expected.centre, expected.plane);
        const gcode::PlanePoint end = gcode::InPlane(expected.end, expected.plane);
        // Four printed decimals move each end by half a unit of the last: that much off the
        // radius, and an angle of that over the radius at each end.
        const double endRadius =
            std::hypot(end.first - controllerCentre.first, end.second - controllerCentre.second);
        if (move.plane != expected.plane) {
            why << "plane " << static_cast<int>(move.plane) << ", the controller "
                << static_cast<int>(expected.plane);
        } else if (!near(centre.first, controllerCentre.first, tolerance) ||
                   !near(centre.second, controllerCentre.second, tolerance)) {
            why << "centre " << Describe(move.centre) << ", the controller "
                << Describe(expected.centre);
        } else if (!near(move.endRadius, endRadius, 3 * tolerance)) {
            why << "end radius " << move.endRadius << ", the controller " << endRadius;
        } else if (std::hypot(end.first - gcode::InPlane(move.start, move.plane).first,
                              end.second - gcode::InPlane(move.start, move.plane).second) >
                       4 * tolerance &&
                   !near(move.sweep, PlannerSweep(move.start, expected),
                         4 * tolerance / move.startRadius + 1e-9)) {
            // Ends closer than the printed digits tell apart may be a whole turn or none.
            why << "turn " << move.sweep << ", the planner " << PlannerSweep(move.start, expected);
        }
    }
    return why.str();
}

}  // namespace

std::string FirstDifference(std::string_view program, const gcode::Toolpath& reading,
                            const ControllerRun& run) {
    std::size_t compared = reading.moves.size();
    if (run.exitCode == 0) {
        if (!reading.problems.empty()) {
            const gcode::Problem& problem = reading.problems.front();
            return "the controller runs it, but line " + std::to_string(problem.line) + " \"" +
                   LineText(program, problem.line) + "\": " + problem.message;
        }
    } else {
        if (run.refusedLine.empty()) return "rs274 exited " + std::to_string(run.exitCode);
        if (reading.problems.empty()) {
            return "the controller refuses \"" + run.refusedLine + "\", the reader finds nothing";
        }
        const gcode::Problem& first = reading.problems.front();
        if (LineText(program, first.line) != run.refusedLine) {
            return "the controller refuses \"" + run.refusedLine + "\", the reader first line " +
                   std::to_string(first.line) + " \"" + LineText(program, first.line) +
                   "\": " + first.message;
        }
        // Up to the line it stopped at; a missing end stops it after the last line has run.
        if (first.kind != gcode::ProblemKind::NoProgramEnd) {
            compared = 0;
            while (compared < reading.moves.size() && reading.moves[compared].line < first.line) {
                ++compared;
            }
        }
    }
    for (std::size_t i = 0; i < std::min(compared, run.moves.size()); ++i) {
        const std::string why = MoveDifference(reading.moves[i], run.moves[i]);
        if (!why.empty()) {
            return "move " + std::to_string(i) + " on line " +
                   std::to_string(reading.moves[i].line) + " \"" +
                   LineText(program, reading.moves[i].line) + "\": " + why;
        }
    }
    // The controller may stop a line part of the way, a canned cycle at its first hole; the
    // reader skips a refused line whole. With cutter compensation on, the controller drops the
    // moves it holds back for the next corner when it stops.
    const bool droppedHeldBack = compared > run.moves.size() && Compensates(program);
    if (run.exitCode == 0 ? compared != run.moves.size()
                          : compared > run.moves.size() && !droppedHeldBack) {
        return std::to_string(compared) + " moves, the controller " +
               std::to_string(run.moves.size());
    }
    return "";
}

gcode::ToolTable ControllerToolTable(std::string_view text) {
    if (text.empty()) return {};
    auto table = gcode::ParseToolTable(text, "rs274", kMillimetresPerInch);
    if (const auto* problem = std::get_if<std::string>(&table)) throw std::runtime_error(*problem);
    return std::get<gcode::ToolTable>(std::move(table));
}

gcode::SubroutineFiles FilesOf(const SubroutineFolder& subroutines) {
    return [subroutines](std::string_view name) -> std::optional<std::string> {
        const auto given = subroutines.files.find(std::string(name));
        if (given != subroutines.files.end()) return given->second;
        if (subroutines.folder.empty()) return std::nullopt;
        std::ifstream in(subroutines.folder / std::string(name), std::ios::binary);
        if (!in) return std::nullopt;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
}
