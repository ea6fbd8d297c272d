// The second stage of reading a program: the words of one line as a block, each G and M code
// looked up in the one table of codes this reader knows, and checked as LinuxCNC's interpreter
// checks them before it runs anything: a known code, at most one code of each modal group, each
// other letter at most once. Codes the controller takes but this reader does not are in the
// table too, with a message that names the feature. Pure; no allocation unless a problem.
//
//   ReadBlock(words of "G0 G90 X1 M3 S1000")
//     -> Rapid in the motion group, Absolute in the distance group, SpindleClockwise in the
//        spindle group; X 1 and S 1000
//   ReadBlock(words of "G0 G1 X1")  -> "同一类的代码一行里出现两次：G1"
//   ReadBlock(words of "G76 P1 Z-1") -> "不支持：螺纹切削循环 G76"
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "gcode/reader/program_lexer.h"

namespace gcode {

// The groups of codes that may not stand together in one block; Other holds the codes that
// act once and belong to no modal group (G4, G10, G28, G53, G92 ...).
enum class ModalGroup : std::uint8_t {
    Motion,
    Plane,
    Distance,
    ArcDistance,
    FeedMode,
    Units,
    CutterRadius,
    ToolLength,
    CycleReturn,
    CoordinateSystem,
    PathControl,
    SpindleSpeedMode,
    LatheDiameter,
    Other,
    Stop,
    ToolChange,
    Spindle,
    Coolant,
    Override,
    SavedState,
    InputOutput,
    kCount
};

enum class Code : std::uint8_t {
    // motion
    Rapid,
    Feed,
    Clockwise,
    CounterClockwise,
    CycleOff,
    ChipBreakDrill,   // G73
    Drill,            // G81
    DrillDwell,       // G82
    PeckDrill,        // G83
    Tap,              // G84
    Bore,             // G85
    BoreSpindleStop,  // G86
    BackBore,         // G87
    BoreManual,       // G88
    BoreDwell,        // G89
    Probe,            // G38.2, G38.4: a contact is required
    ProbeMayMiss,     // G38.3, G38.5
    Thread,           // G33: a feed as far as the spindle turns, K per turn
    RigidTap,         // G33.1: there and back at K per turn
    // planes, distance, feed mode, units
    PlaneXY,
    PlaneZX,
    PlaneYZ,
    Absolute,
    Incremental,
    ArcAbsolute,
    ArcIncremental,
    InverseTime,
    UnitsPerMinute,
    UnitsPerRevolution,
    Inches,
    Millimetres,
    // state that does not move
    CutterRadiusOff,
    CutterRadiusLeft,     // G41, G41.1 (index 1: D is the diameter)
    CutterRadiusRight,    // G42, G42.1
    ToolLengthFromTable,  // G43
    ToolLengthGiven,      // G43.1
    ToolLengthOff,        // G49
    ReturnToStart,        // G98
    ReturnToR,            // G99
    CoordinateSystem,     // G54 to G59.3; which one is in CodeEntry::index
    ExactPath,            // G61
    ExactStop,            // G61.1
    Blend,                // G64
    SpindleRpm,           // G97
    LatheDiameterMode,    // G7, G8
    // once
    Dwell,
    SetOffsets,          // G10
    Home,                // G28
    StoreHome,           // G28.1
    Home2,               // G30
    StoreHome2,          // G30.1
    Machine,             // G53
    AxisOffsets,         // G92
    ResetAxisOffsets,    // G92.1
    SuspendAxisOffsets,  // G92.2
    RestoreAxisOffsets,  // G92.3
    // M
    Pause,  // M0, M1, M60
    End,    // M2, M30
    ChangeTool,
    SetTool,
    SpindleClockwise,
    SpindleCounterClockwise,
    SpindleStop,
    CoolantOn,
    CoolantOff,
    Overrides,
    DigitalOutput,       // M62 to M65
    WaitForInput,        // M66
    AnalogOutput,        // M67, M68
    SaveState,           // M70
    SaveStateForReturn,  // M73
    ForgetState,         // M71
    RestoreState,        // M72
    Unsupported,
};

struct CodeEntry {
    char letter;           // 'G' or 'M'
    std::uint16_t tenths;  // the number times ten: G59.3 is 593
    ModalGroup group;
    Code code;
    std::uint8_t index = 0;             // G54 to G59.3: 0 to 8
    const char* unsupported = nullptr;  // for Code::Unsupported: what to tell the operator
};

// Where a letter's value is kept in a block: A to Z, then the polar distance @ and angle ^.
constexpr std::size_t LetterSlot(char letter) {
    return letter == '@' ? 26 : letter == '^' ? 27 : static_cast<std::size_t>(letter - 'A');
}

consteval std::uint32_t LetterMask(std::string_view letterSet) {
    std::uint32_t mask = 0;
    for (const char letter : letterSet) mask |= 1u << LetterSlot(letter);
    return mask;
}
consteval std::uint32_t GroupMask(std::initializer_list<ModalGroup> groupSet) {
    std::uint32_t mask = 0;
    for (const ModalGroup group : groupSet) mask |= 1u << static_cast<unsigned>(group);
    return mask;
}

struct Block {
    // Values by letter (LetterSlot); set where `letters` has the letter's bit, read only there,
    // and left uninitialised, since clearing them for every line is a measurable part of reading.
    std::array<double, 28> values;
    std::uint32_t letters = 0;
    // The code of each modal group, likewise set where `groups` has the group's bit.
    std::array<const CodeEntry*, static_cast<std::size_t>(ModalGroup::kCount)> codes;
    std::uint32_t groups = 0;
    std::span<const Word> words;

    bool Has(char letter) const { return (letters >> LetterSlot(letter) & 1) != 0; }
    // Whether any of the letters (LetterMask), or a code of any of the groups (GroupMask),
    // stands in the block: one test that lets a stage pass over a line that gives it nothing
    // to do.
    bool HasAnyLetter(std::uint32_t letterMask) const { return (letters & letterMask) != 0; }
    bool HasAnyGroup(std::uint32_t groupMask) const { return (groups & groupMask) != 0; }
    double Value(char letter) const { return values[LetterSlot(letter)]; }
    double ValueOr(char letter, double otherwise) const {
        return Has(letter) ? Value(letter) : otherwise;
    }
    const CodeEntry* In(ModalGroup group) const {
        const auto at = static_cast<std::size_t>(group);
        return (groups >> at & 1) != 0 ? codes[at] : nullptr;
    }
    void Set(const CodeEntry& code) {
        const auto at = static_cast<std::size_t>(code.group);
        groups |= 1u << at;
        codes[at] = &code;
    }
    bool Holds(Code code, ModalGroup group) const {
        const CodeEntry* entry = In(group);
        return entry != nullptr && entry->code == code;
    }
};

std::optional<LineProblem> ReadBlock(std::span<const Word> words, Block& block);

// The code as an operator writes it: "G59.3", "M30".
std::string CodeName(const CodeEntry& code);

}  // namespace gcode
