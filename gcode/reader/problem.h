// What keeps a line of a program from being read: a kind that a caller can tell apart and a
// short message for the operator. Each stage of the reader gives a LineProblem for the line it
// is on; ReadToolpath gives them out as Problems with their line numbers.
//
//   LineProblem{ProblemKind::ArcUnreachable, "圆弧半径 5 到不了终点"} on line 2
//     -> Problem{2, ProblemKind::ArcUnreachable, "圆弧半径 5 到不了终点"}
#pragma once

#include <cstddef>
#include <string>

namespace gcode {

enum class ProblemKind {
    UnknownWord,          // a letter, code or character the controller does not know
    MisplacedWord,        // a word that nothing on its line uses (R without an arc or a cycle,
                          // H without G43 ...) or that stands where it may not (N after a word)
    MisplacedPercent,     // "%" other than on the first line and the one that closes it
    ToolNotInTable,       // T, H or D names a tool the tool table does not have
    WrongPlane,           // polar coordinates outside G17, compensation in G19
    ModeConflict,         // a code that cannot run in the modes in force or beside another
                          // code of its line: G53 with G2 or under G91, a tool change or a
                          // new plane while cutter radius compensation is on
    SpindleNotTurning,    // a boring or tapping cycle while the spindle is stopped (or, to
                          // tap, turns counter-clockwise)
    CyclePlaneBelowHole,  // a canned cycle whose R plane is below the bottom of its hole
    NoSavedModes,         // M72 without an M70 before it
    Unsupported,          // a feature of the controller's language this reader does not take:
                          // probing, threading, splines, a machine parameter set
    RepeatedWord,         // a letter twice, or two codes of one modal group, in one line
    BadNumber,            // a letter without a readable number, a negative F or S, or a
                          // point, arc or feed rate out of the range of a double
    NoMotionMode,         // coordinates before any G0 to G3
    MissingEndPoint,      // a motion code, or arc words, without X, Y or Z
    ArcWithoutRadius,     // an arc with neither R nor I J, or with both
    ArcUnreachable,       // R cannot reach the end point, or I J is not equally far from both ends
    FeedRateNotPositive,  // a feed or arc move while the feed rate is 0
    UnclosedComment,      // "(" without ")" on its line, or a "(" inside a comment
    NoProgramEnd,         // words, but no M2, M30 or closing "%"
    BadExpression,        // an expression or parameter the controller refuses: a division by
                          // zero, a root of a negative, an unknown function or parameter
    ControllerFault,      // a line the controller runs, but not as it is written (G84 outside
                          // G17 feeds along other axes): refused rather than drawn either way
};

// A problem of the line a stage is reading.
struct LineProblem {
    ProblemKind kind = ProblemKind::UnknownWord;
    std::string message;
};

struct Problem {
    std::size_t line = 0;  // 1-based
    ProblemKind kind = ProblemKind::UnknownWord;
    std::string message;  // short, Simplified Chinese, UTF-8 (not CodePageText)
};

}  // namespace gcode
