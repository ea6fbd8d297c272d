// The third stage of reading a program: the machine's state, which turns each block into the
// moves it makes, in the order LinuxCNC's interpreter runs the parts of a block (feed mode, F,
// S, T, tool change, spindle, coolant, dwell, plane, units, cutter radius compensation, tool
// length, coordinate system, distance mode, retract mode, offsets and homes, motion, stop),
// with the same refusals.
//
// Moves are in mm and mm/min in the coordinates the program is written in, as the controller
// prints them: after an offset changes, the next move starts at the same place of the machine
// expressed in the new coordinates. The controller starts with every offset and stored position
// at zero; its tool lengths are the table given (ToolTable).
//
//   Interpreter machine(ToolTable{}, 1000);
//   machine.Execute(block of "G21 G1 X10 F100", 1, moves)   -> the feed (0,0,0) to (10,0,0)
//   machine.Execute(block of "G92 X0", 2, moves)            -> no move; X0 is now here
//   machine.Execute(block of "G1 X5", 3, moves)             -> the feed (0,0,0) to (5,0,0)
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "gcode/geometry/move.h"
#include "gcode/reader/block.h"
#include "gcode/reader/cutter_compensation.h"
#include "gcode/reader/move_modes.h"
#include "gcode/reader/tool.h"

namespace gcode {

class Interpreter {
  public:
    // `moveBudget` bounds the moves of all lines together: a canned cycle that would make more
    // is refused, so that a short line cannot make a reading run out of time or memory.
    Interpreter(ToolTable tools, std::size_t moveBudget)
        : tools_(std::move(tools)), moveBudget_(moveBudget) {}

    // Runs one block, adding its moves, or changes nothing and says why it cannot run.
    std::optional<LineProblem> Execute(const Block& block, std::size_t line,
                                       std::vector<Move>& moves);
    // M2 or M30 has run.
    bool Ended() const { return ended_; }
    // The lines that turned cutter radius compensation on with a diameter of 0, which leaves
    // the path as programmed; each once, in the order they ran first.
    const std::vector<std::size_t>& CompensationWithoutDiameter() const {
        return compensationWithoutDiameter_;
    }
    // The modes in force now that change what a move's numbers mean.
    MoveModes Modes() const;

    // What the parameters of the machine's state read (interpreter_parameters.cpp), in the
    // program's units: a number for which IsMachineParameter holds (none for the stored
    // positions, offsets and tool sizes, which the controller keeps in the units they were
    // given in), and a predefined name (upper case,
    // "_X") that this state answers; none for another name.
    std::optional<double> MachineParameter(int number) const;
    std::optional<double> PredefinedParameter(std::string_view name) const;

    // What a probing line (G38.2 to G38.5) sets, for the next lines to read: #5061 to #5069
    // where the probe stopped, in the program's coordinates and units, and #5070, whether it
    // touched (it never does here). Given once, after that line; none after another.
    std::optional<std::array<double, 10>> TakeProbeResult() { return std::exchange(probed_, {}); }

    // A subroutine call (o-word or M98) begins and ends. Each call has its own place for the
    // modes M70 and M73 keep, which M72 reads; the modes M73 kept come back when the call
    // returns. A return that would turn cutter radius compensation on or off is refused.
    void EnterCall();
    std::optional<LineProblem> LeaveCall();

  private:
    // What most lines change, copied for each one so that a line that fails leaves it as it was.
    struct Modal {
        Point at;                        // program coordinates, mm
        std::array<double, 3> rotary{};  // A B C, degrees
        double millimetresPerUnit = 1;
        bool incremental = false;
        bool arcCentreIncremental = true;
        Plane plane = Plane::XY;
        std::optional<Code> motion;
        Code feedMode = Code::UnitsPerMinute;
        double feedRate = 0;  // mm/min; in inverse time mode, 1/min as written
        double spindleSpeed = 0;
        Code spindle = Code::SpindleStop;  // or turning: M3, M4
        bool returnToR = true;             // G99, else G98
        PathMode pathMode = PathMode::Blend;
        float blendTolerance = 0;  // mm, G64 P
        float joinTolerance = 0;   // mm, G64 Q (or P)
        // A canned cycle's words, which later lines of the same cycle keep, and the height the
        // first cycle since the last other motion began at.
        bool cycleStarted = false;
        Code cycleCode = Code::CycleOff;
        double cycleStart = 0;
        double cycleR = 0;
        double cycleZ = 0;
        double cycleQ = 0;
        double cycleP = 0;
        // G87, along the plane's first and second axes and across it: the offset to pass the
        // bore (I J in G17) and the top of the back bore (K).
        Point cycleOffset;
        bool mist = false;   // M7
        bool flood = false;  // M8
    };
    // The modes M70 or M73 keep, and whether compensation was on then, which M72 or the
    // return may not change.
    struct SavedModes {
        Modal modal;
        bool compensationOn = false;
        bool restoreOnReturn = false;  // M73
    };
    // What few lines change: offsets, stored positions, tools and the modes kept by M70.
    struct Setup {
        std::array<Point, 9> coordinateSystems{};  // G54 to G59.3, machine mm
        std::size_t coordinateSystem = 0;
        Point axisOffsets;  // G92, mm
        Point savedAxisOffsets;
        Point toolOffset;  // G43, mm
        // The tool offset when the controller last took the tool's place from its moves: after
        // a tool change it takes it again, which undoes the shifts of offsets made since.
        Point toolOffsetOfPlace;
        bool toolChanged = false;
        Point home;                           // G28.1, machine mm
        Point home2;                          // G30.1
        std::array<double, 3> homeRotary{};   // G28.1, A B C, degrees
        std::array<double, 3> home2Rotary{};  // G30.1
        int selectedTool = 0;
        int toolLoaded = 0;  // by the last M6
        int lengthTool = 0;  // the tool a G43 without H takes the length of: the last M6's but T0
        std::optional<SavedModes> savedModes;  // of the current call
        CutterCompensation cutter;

        Point Total() const;
    };

    // The codes of a line that decide what it does.
    struct LineCodes {
        const CodeEntry* motionCode = nullptr;
        const CodeEntry* once = nullptr;  // G4, G10, G28, G53, G92 ...
        const CodeEntry* cutterRadius = nullptr;
        bool axes = false;           // axis or polar words
        bool onceTakesAxes = false;  // the axis words belong to G10, G28, G30, G92 or G43.1
        std::optional<Code> motion;  // the motion the line makes, its own or the one in force
    };
    static LineCodes CodesOf(const Block& block, const Modal& modal);

    // A line is read in three steps, as the controller reads it: its words checked against
    // each other and against the state before it, without a change (Check); then the state
    // set in the controller's order (SetModes, cutter radius compensation, SetOffsets), and the
    // motion made (Travel). What Check passes, SetModes cannot refuse.
    std::optional<LineProblem> Check(const Block& block, const LineCodes& codes, const Modal& modal,
                                     const Setup& setup) const;
    std::optional<LineProblem> CheckWordValues(const Block& block, const LineCodes& codes,
                                               const Modal& modal, const Setup& setup) const;
    static std::optional<LineProblem> CheckInputOutput(const Block& block);
    std::optional<LineProblem> Run(const Block& block, std::size_t line, Modal& modal, Setup& setup,
                                   std::vector<Move>& moves) const;
    // The modes M72 brings back: where the tool is, its motion and canned cycle stay.
    static Modal Restored(const Modal& saved, const Modal& now);
    static void SetModes(const Block& block, std::size_t line, Modal& modal, Setup& setup,
                         std::vector<Move>& moves);
    std::optional<LineProblem> SetOffsets(const Block& block, const LineCodes& codes,
                                          std::size_t line, Modal& modal, Setup& setup,
                                          std::vector<Move>& moves) const;
    std::optional<LineProblem> Travel(const Block& block, std::size_t line, Modal& modal,
                                      Setup& setup, std::vector<Move>& moves) const;
    std::optional<LineProblem> Threading(const Block& block, Code motion, std::size_t line,
                                         const Point& end, bool otherAxes, Modal& modal,
                                         const Setup& setup, std::vector<Move>& moves) const;
    std::optional<LineProblem> CannedCycle(const Block& block, Code cycle, std::size_t line,
                                           Modal& modal, std::vector<Move>& moves) const;
    std::optional<double> ToolLengthOf(int tool, double millimetresPerUnit) const;
    // Where the tool is, in program coordinates, as the next line starts.
    Point Place() const;

    ToolTable tools_;
    std::size_t moveBudget_;
    std::vector<std::size_t> compensationWithoutDiameter_;
    Modal modal_;
    Setup setup_;
    std::vector<std::optional<SavedModes>> callersSavedModes_;
    std::optional<std::array<double, 10>> probed_;
    bool ended_ = false;
};

}  // namespace gcode
