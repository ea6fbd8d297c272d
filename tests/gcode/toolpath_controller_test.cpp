// Runs programs through LinuxCNC's standalone interpreter (rs274 -g) and the reader side by side:
// where the controller runs a program, the reader finds no problem and the same moves, move for
// move; where the controller refuses one, the reader reports a problem at the line it stopped
// at, and the moves before that line agree.
//
// rs274 prints every coordinate with 4 decimals in the program's units and has no option for
// more, so values agree within half a unit of that last digit (FirstDifference).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gcode/contour/contour_generator.h"
#include "gcode/figures/toolpath_figures.h"
#include "gcode/reader/toolpath.h"
#include "testing/controller_interpreter.h"
#include "testing/reference_programs.h"

namespace gcode {
namespace {

// Whether the controller ran the program; either way the reader must agree with it. Both take
// the same tool table, the simulator's unless another is given ("" for none); the subroutines'
// files stand beside the program for both.
bool ExpectSameAsController(const std::string& program, const SubroutineFolder& files = {},
                            std::string_view tools = kSimulatorTools) {
    const ControllerRun run = RunControllerInterpreter(program, tools, files);
    EXPECT_EQ(FirstDifference(
                  program, ReadToolpath(program, ControllerToolTable(tools), FilesOf(files)), run),
              "");
    return run.exitCode == 0;
}

CodePageText Generate(const ContourParameters& parameters) {
    const auto outcome = GenerateContourProgram(parameters);
    const auto* program = std::get_if<ContourProgram>(&outcome);
    if (program == nullptr) {
        ADD_FAILURE() << "no program";
        return {};
    }
    return program->text;
}

std::string Describe(const ContourParameters& p) {
    return p.length + " x " + p.width + ", depth " + p.depth + " step " + p.stepDown + ", tool " +
           p.toolDiameter + ", corner " + p.cornerRadius;
}

// Fractional steps down to 0.0001, whose depths take all 13 digits.
const char* const kSteps[] = {"0.5", "0.25", "1",     "0.2",   "0.1",  "0.3", "0.75",
                              "1.5", "0.05", "0.001", "0.125", "0.33", "2",   "0.0001"};

TEST(ToolpathAgainstController, SeededGeneratedPrograms) {
    std::mt19937 random(20240611);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto length = [&](int low, int high) {
        std::string text = std::to_string(pick(low, high));
        if (pick(0, 3) == 0) text += "." + std::to_string(pick(1, 9));  // cut off by the generator
        return text;
    };
    std::vector<ContourParameters> sets = {
        {"100", "60", "1", "0.5", "6", "0"},
        {"100", "60", "1", "0.5", "6", "10"},
        {"100", "60", "1", "1.5", "6", "10"},    // no pass
        {"40", "30", "999", "0.1", "5", "3"},    // 9,989 passes at fractional depths, odd tool
        {"100", "60", "5", "0.5", "5.9", "10"},  // odd tool from a fraction
        {"40", "30", "1", "0.0001", "6", "3"},   // 10,000 passes at 13-digit depths
        // Tools under 2 mm with a 1 mm corner: arcs of radius 1 mm or none at all.
        {"100", "60", "2", "0.5", "1", "1"},
        {"100", "60", "2", "0.5", "1.9", "1"},
        {"100", "60", "2", "0.5", "0.5", "1"},
    };
    for (int i = 0; i < 24; ++i) {
        const bool arcs = i % 2 == 1;
        const std::string step = kSteps[pick(0, std::size(kSteps) - 1)];
        // 1 mm is as deep as a step of 0.0001 goes within the pass limit.
        const std::string depth = step == "0.0001" ? length(0, 1) : length(0, 6);
        sets.push_back({length(1, 400), length(1, 300), depth, step, length(1, 16),
                        arcs ? length(1, 40) : "0"});
    }
    for (const ContourParameters& parameters : sets) {
        SCOPED_TRACE(Describe(parameters));
        EXPECT_TRUE(ExpectSameAsController(Generate(parameters)));
        if (HasFailure()) return;
    }
}

// The arc example edited by hand the ways an operator would.
TEST(ToolpathAgainstController, HandEditedPrograms) {
    const std::string arc = kArcReferenceProgram;
    const auto replace = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    std::string lower = arc;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string edits[] = {
        lower,
        replace(arc, "\r\n", "\n"),
        replace(replace(arc, " ", ""), "G01 Z-", "N100 G01 Z-"),
        replace(replace(arc, "G01 X0 Y53", "G01 X0 Y53 (left side)"), "G01 Z-1\r\n",
                "G01 Z-1 ; second pass\r\n(corners next)\r\n"),
        "%\r\n" + arc.substr(0, arc.size() - 1) + "%",
        replace(replace(replace(replace(arc, "G02 X13 Y66 R13", "G02 X13 Y66 I13 J0"),
                                "G02 X106 Y53 R13", "G02 X106 Y53 I0 J-13"),
                        "G02 X93 Y0 R13", "G02 X93 Y0 I-13 J0"),
                "G02 X0 Y13 R13", "G02 X0 Y13 I0 J13"),
        replace(arc, "G02 X13 Y66 R13", "G03 X13 Y66 R-13"),  // the same quarter, the long name
        replace(arc, "G01 Z-1\r\n", ""),                      // a deleted plunge
        "O2017\r\nG00 G54 G90 X0 Y0\r\nM03 S9000 F200\r\nG00 Z5\r\nG00 X0 Y13\r\nG91\r\n"
        "G01 Z-5.5\r\nG01 Y40\r\nG02 X13 Y13 R13\r\nG01 X80\r\nG02 X13 Y-13 R13\r\n"
        "G01 Y-40\r\nG02 X-13 Y-13 I0 J-13\r\nG01 X-80\r\nG02 X-13 Y13 R13\r\nG90\r\n"
        "G00 Z5\r\nM30\r\n%",
        "G21 G90 G00 X0 Y0\r\nG20 F10\r\nG01 X1 Y0.5\r\nG02 X1.5 Y1 R0.5\r\nG91 G01 Z-0.01\r\n"
        "G90 G03 X1 Y0.5 I-0.5 J0\r\nG21 G00 Z5\r\nM30\r\n",
        // A feed rate set in mm keeps its speed in inches, and one set in inches in mm.
        "G21 G01 X1 F100\r\nG20 G01 X2\r\nF10\r\nG21 G01 X3\r\nG20 G02 X0.2 Y0 R0.05\r\nM30\r\n",
    };
    for (const std::string& program : edits) {
        SCOPED_TRACE(program.substr(0, 200));
        EXPECT_TRUE(ExpectSameAsController(program));
    }
}

// Whole circles however their end is written, the feed rate that a G94 drops, spirals, and where
// a "%" counts; each program as the controller reads it, refused or run.
TEST(ToolpathAgainstController, CirclesFeedModesSpiralsAndTapeMarks) {
    struct Case {
        const char* program;
        bool runs;
    };
    const Case cases[] = {
        // Full circles: -0 for 0, ends a rounding step apart after incremental moves, inches,
        // an R arc whose ends lie closer than the tolerance.
        {"G21 G90 G17 F100\nG3 X0 Y-0 I10 J0\nM2\n", true},
        {"G21 G90 G17 F200\nG91 G1 X75.7549\nG1 X-59.9942\nG90 G2 X15.7607 Y0 J5\nM2\n", true},
        {"G21 F100\nG0 X-0 Y5\nG2 X0 Y5 I-0 J-5\nM2\n", true},
        {"G21 F150\nG91 G1 X0.1 Y0.2\nG1 X0.2 Y0.1\nG90 G3 X0.3 Y0.3 I1 J0\nM2\n", true},
        {"G20 G90 F10\nG0 X1 Y1\nG2 X1 Y1 I0.5 J0\nG91 G1 X0.1\nG1 X0.2\n"
         "G90 G3 X1.3 Y1 I-0.3 J-0\nM2\n",
         true},
        {"G21 F100\nG2 X0 Y0.000000001 R10\nM2\n", true},
        // G94 leaves no feed rate: a feed without F after it is refused, one with F runs.
        {"G21 G90 G17 F300\nG1 X10\nG94\nG1 X20\nM2\n", false},
        {"G21 F300\nG1 X10\nG94\nG2 X20 R5\nM2\n", false},
        {"G21 F300\nG1 X10\nG94 F200 G1 X20\nG1 X30\nM2\n", true},
        {"G21 F300\nG1 X10\nG94\nF100\nG1 X20\nG94\nG0 X0\nM2\n", true},
        // Spirals out and in, both ways round, with a helix, in inches.
        {"G21 G90 G17 F100\nG3 X1.02 Y0 I0.5 J0\nM2\n", true},
        {"G21 F100\nG2 X1.02 Y0 I0.5\nM2\n", true},
        {"G21 F100\nG0 X1.02\nG3 X0 Y0 I-0.52\nM2\n", true},
        {"G21 F100\nG3 X1.02 Y0 Z-2 I0.5\nG2 X0 Y0 Z-4 I-0.51 J0.01\nM2\n", true},
        {"G20 F10\nG3 X2.0028 Y0 I1\nM2\n", true},
        // "%" opens a program only on its first line, and then closes it.
        {"G21 G90 F100\nG1 X10\n%\n", false},
        {"%\nG1 X10 F100\n%\n", true},
        {"\n%\nG1 X10 F100\n%\n", true},
        {"(title)\n%\nG1 X10 F100\n%\n", false},
        {"G1 X10 F100\nM2\n%\n", true},
        {"%\nG1 X10 F100\n", false},
        // No program end, whether or not the file holds words.
        {"(only a comment)\n; and another\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(ExpectSameAsController(c.program), c.runs);
    }
}

// Subroutines, branches and loops in every form, as the controller runs them, with the
// parameters they see; and what it refuses of them.
TEST(ToolpathAgainstController, SubroutinesBranchesAndLoops) {
    struct Case {
        std::string program;
        bool runs;
    };
    const Case cases[] = {
        // A call with values, each call's own #1 to #30 and local names, returns with a value.
        {"G21 #1=5 #2=6\no100 sub\nG0 X#1 Y#2 Z#3\n#<a>=1\no100 endsub\no100 call [1] [2]\n"
         "G0 X#1 Y#2\no<s> sub\no<s> return [#1*2]\nG0 Y9\no<s> endsub\no<s> call [4]\n"
         "G0 X#<_value> Y#<_value_returned>\nM2\n",
         true},
        // A call before the definition, which is found further on.
        {"G21\no<later> call [3]\nM2\no<later> sub\nG0 X#1\no<later> endsub\n", true},
        // Branches: each of if, elseif and else taken; a branch not taken is not read.
        {"G21 #1=2\no1 if [#1 EQ 1]\nG0 X1\no1 elseif [#1 EQ 2]\nG0 X2\no1 else\nG0 X3\n"
         "o1 endif\no2 if [0]\nG0 X#<undefined>\no2 elseif [0]\no2 else\nG0 Y2\no2 endif\n"
         "o3 if [1]\nG0 Z3\no3 else\nG0 Z4\no3 endif\nM2\n",
         true},
        // Loops: while, do-while that runs once, repeat with a fraction, nested, break and
        // continue.
        {"G21 #1=0\no1 while [#1 LT 3]\nG0 X#1\n#1=[#1+1]\no1 endwhile\n#1=5\no2 do\n"
         "G0 Y#1\n#1=[#1+1]\no2 while [#1 LT 3]\no3 repeat [2.6]\no4 repeat [2]\nG0 Z1\n"
         "o4 endrepeat\nG0 Z2\no3 endrepeat\n#1=0\no5 while [1]\n#1=[#1+1]\n"
         "o6 if [#1 GT 3]\no5 break\no6 endif\no7 if [#1 EQ 2]\no5 continue\no7 endif\n"
         "G1 X#1 F100\no5 endwhile\no8 repeat [0]\nG0 X9\no8 endrepeat\nM2\n",
         true},
        // A subroutine calling itself down to a depth, drawing as it goes.
        {"G21\no1 sub\n#<d>=[#1+1]\nG0 X#<d>\no2 if [#<d> LT 8]\no1 call [#<d>]\no2 endif\n"
         "o1 endsub\no1 call [0]\nM2\n",
         true},
        // Subprograms by M98 with repeats, nested, and M99; M99 in the program ends it.
        {"G21\nM98 P100 L2\nM98 P200\nM2\nO100\nG91 G0 X1\nG90\nM99\nO200\nG0 Y1\n"
         "M98 P100\nM99\n",
         true},
        {"G21 G0 X1\nM99\nG0 X2\nM2\n", true},
        // M70 and M73 keep the modes in the call's own place; M73's come back when it returns,
        // by endsub, return or M99, but not its motion; M72 restores them, not the coolant
        // an M70's own line turns on.
        {"G21 G90 F100 G1\no1 sub\nM73 G20 G91 F5 G0 X1\nX1\no2 if [#1]\no1 return\no2 endif\n"
         "o1 endsub\no1 call\nX1\nG1 Y1\no1 call [1]\nX3\nM98 P100\nX4\nG1 Y2\nM2\n"
         "O100\nM73 G20 G91\nG1 X1 F5\nM99\n",
         true},
        {"G21 F50 G1 X0\nF100 M70\nF200 M7\nG0 X1\nM72\nX2 Y#<_mist>\nM8 M70\nM9\nM72\n"
         "G0 X#<_flood>\nM73\nG0 X#<_task>\nM2\n",
         true},
        // Each call keeps its own: M72 after the call cannot reach what the call kept.
        {"G21 F100\no1 sub\nM70\no1 endsub\no1 call\nM72\nM2\n", false},
        {"G21 F100\nM98 P100\nM72\nM2\nO100\nM70\nM99\n", false},
        // The controller counts M70 to M73 with the spindle's codes.
        {"G21 S100 M3 M70\nM2\n", false},
        {"G21 M70 M71\nM2\n", false},
        // Refused: a return outside a subroutine, an end without its start, a subroutine that
        // is nowhere, M98 beside other words, a definition met twice.
        {"G21 G0 X1\no1 return\nM2\n", false},
        {"G21 G0 X1\no1 endwhile\nM2\n", false},
        {"G21 G0 X1\no1 else\nM2\n", false},
        {"G21 G0 X1 M98 P100\nM2\nO100\nM99\n", false},
        {"G21\no100 call [1]\no100 sub\nG0 X#1\no100 endsub\nM2\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(ExpectSameAsController(c.program), c.runs);
    }
    // A subroutine that is nowhere: the controller looks for it to the end and stops there; the
    // reader names the call.
    const std::string missing = "G21 G0 X1\no<missing> call\nM2\n";
    EXPECT_NE(RunControllerInterpreter(missing).exitCode, 0);
    const Toolpath path = ReadToolpath(missing);
    ASSERT_FALSE(path.problems.empty());
    EXPECT_EQ(path.problems[0].line, 2u);
    EXPECT_EQ(path.problems[0].message, "找不到子程序 o<missing>");
    // Subroutines from files beside the program, calling one another.
    const SubroutineFolder files{
        {},
        {{"side.ngc", "o<side> sub\nG0 X#1\no<corner> call [#1*2]\no<side> endsub\n"},
         {"corner.ngc", "(a corner)\no<corner> sub\nG0 Y#1\no<corner> endsub\nM2\n"}}};
    EXPECT_TRUE(ExpectSameAsController("G21\no<side> call [4]\no<side> call [5]\nM2\n", files));
}

// The words CAM systems and operators put into programs, each as the controller reads it: modal
// words, tools, spindle and coolant, planes, dwells, homes, machine coordinates, tool lengths,
// offsets, canned cycles, rotary axes; and the features the reader does not take, refused on
// the line where they stand.
TEST(ToolpathAgainstController, TheLanguageOfCamSystemsAndOperators) {
    const std::string programs[] = {
        // A CAM header and footer.
        "%\nO1000\n(T1 D=6 CR=0)\nG90 G94 G17 G91.1\nG21\nG53 G0 Z0.\nT1 M6\nS12000 M3\n"
        "G54\nM8\nG0 X10 Y10\nG43 Z15 H1\nG0 Z5\nG1 Z-1 F300\nX20\nG2 X30 Y20 I10 J0\n"
        "G0 Z15\nM9\nM5\nG53 G0 Z0.\nG49\nG28 G91 Z0\nG90\nM30\n%\n",
        "G20 G40 G49 G64 P0.001 G80 G90 G17\nT2 M06\nG0 G43 H2 Z0.5\nM3 S1000 M7\nG1 Z-0.1 F10\n"
        "X1 Y1\nG61\nX2\nG61.1 Y2\nM9\nM1\nM0\nM60\nG0 Z1\nM48\nM49\nM2\n",
        // Planes and arcs in each, turns, centre modes.
        "G21 F100\nG18 G2 X10 Z0 I5 K0\nG19 G3 Y10 Z0 J5 K0\nG17 G2 X10 Y10 I-5 P2\n"
        "G90.1 G3 X20 Y10 I15 J10\nG91.1 G18 G2 X20 Z-5 K-2.5 I0\nG17 G2 X20 Y10 Z-8 I3\nM2\n",
        // Feed modes: per minute, inverse time, per revolution.
        "G21 G93 G1 X10 F2\nG2 X20 R5 F4\nG94 F100 G1 X0\nS1000 M3 G95 G1 X10 F0.1\nM2\n",
        // Dwell, homes and their stores, machine coordinates.
        "G21 G0 X5 Y3\nG4 P1.5\nG28.1\nG0 X0\nG28\nG30 Z1\nG30.1\nG0 X7\nG30\n"
        "G92 X0\nG53 G0 X1\nG28 Y1\nM2\n",
        // Offsets the program sets.
        "G21 G0 X5\nG92 X0\nG0 Y1\nG92.2\nG0 Y2\nG92.3\nG0 Y3\nG92.1\nG0 Y4\nM2\n",
        "G21 G10 L2 P2 X10 Y-5\nG0 X1\nG55\nG0 Y1\nG10 L20 P2 X0\nG0 Y2\nG54 G0 X0\n"
        "G10 L20 P0 Z3\nG0 Y0\nM2\n",
        // Tool lengths from the controller's table and given.
        "G21 T1 M6\nG43 H1\nG0 X1\nG43.1 Z2\nG0 X2\nG49\nG0 X3\nT3 M6 G43\nG0 X4\nG49\n"
        "G0 X5\nT2 M6\nG43 H3 G0 X6\nG0 X7\nM2\n",
        "G21 M61 Q2\nG43\nG0 X1\nT3 M6\nM61 Q1\nG43\nG0 X2\nG49\nG0 X3\nM2\n",
        // Canned cycles, both retract modes, repeats, incremental, continued lines.
        "G21 G0 Z5\nF100\nG81 X1 Y1 Z-2 R1\nX3\nG98 G82 X5 Z-2 R1 P0.5\nG99 X7\nG80\nM2\n",
        "G21 G0 Z0.5\nF100\nG98 G81 X1 Z-2 R1\nX2\nG0 Z1\nG99 G81 X1 Z-1 R0.1\nX2\nM2\n",
        "G21 G0 Z5\nF100\nG83 X1 Y1 Z-2 R1 Q0.8\nG73 X2 Y1 Z-2 R1 Q0.7\nX3\nG80 G0 Z5\nM2\n",
        "G21 G0 Z5\nF100\nG91 G81 X1 Y1 Z-2 R-1 L3\nG90 G80\nM2\n",
        // Lines that go on with a cycle and move its R: above the tool, below where the cycle
        // began, above it.
        "G21 G0 Z5\nF100\nG81 X1 Y1 Z-2 R1\nX2 R2\nG91 X1 Z-1 R-5\nX1 R-1 L2\nX1 R2\n"
        "G90 G80\nM2\n",
        "G20 G0 Z1\nF10\nG83 X1 Z-0.1 R0.1 Q0.05\nM2\n",
        "G21 G0 Z5\nS100 M3 F100\nG84 X1 Z-2 R1\nX1.5\nG85 X2 Z-2 R1\nG86 X3 Z-2 R1 P1\n"
        "G89 X4 Z-2 R1 P0.5\nG98 G85 X5 Z-2 R1\nG85 X6 R2 Z-1\nG84 X7 Z-2 R1\n"
        "G80\nM2\n",
        // Cycles along Y in G18 and along X in G19: absolute and incremental, both retract
        // modes, pecks, a back bore with its offset in the plane.
        "G21 G0 X0 Y5 Z0\nS500 M3 F100\nG18 G81 X1 Z2 Y-3 R1\nX3\nG98 G82 X1 Z4 Y-2 R2 P1\n"
        "G91 G99 G83 X1 Z-1 Y-4 R-1 Q1.5 L2\nG90 G87 X5 Z5 Y-3 R1 I0.5 K-0.5 J-1\nG80\n"
        "G19 G0 X5\nG73 Y1 Z2 X-3 R1 Q1\nG91 G98 G85 Y1 Z1 X-2 R-1 L3\nG90 G80\nM2\n",
        // Back boring and boring with a stop, in both retract modes, repeated, incremental; a
        // tool change stops the spindle and M3 on its line starts it again.
        "G21 G0 Z5\nS500 M4 F100\nG87 X1 Y1 Z-2 R1 I0.5 J0 K-1\nX3 L2\n"
        "G98 G87 X5 Z-2 R1 I-0.5 J0.5 K-3\nG91 G87 X1 Z-1 R-1 I0.5 J0 K0.5\nG90 G80\nM2\n",
        "G21 G0 Z5\nM3 F100\nG88 X1 Y1 Z-2 R1 P1.5\nX3\nG91 G99 G88 X1 Z-1 R-1 P1 L2\n"
        "G90 G80 G1 X0\nT1 M6 M3\nG86 X2 Z-1 R1 P1\nG80 G1 Y2\nM2\n",
        // Parameters set at the end of their line, by number and by name, and expressions.
        "G21 #1=2 #2=3\nG0 X#1 Y-#2 Z[#1+#2*2]\n#1=5 G0 X#1\nG0 X#1\n"
        "#<depth>=0.5 #<_f>=120 #[1+2]=[#1*2]\nG1 Z-#<de pth> F#<_F>\nG1 X#3 Y##2\n"
        "G0 X[2**3] Y[7 MOD 3] Z[ATAN[1]/[-1]]\nG0 X[SIN[30]*10] Y[SQRT[16]] Z[FIX[-2.5]]\n"
        "G0 X[1 EQ 1.00001] Y[ROUND[-2.5]] Z[EXISTS[#<depth>]+EXISTS[#<nope>]]\n"
        "G[0] X-[1] Y--1 Z+[1]\nM2\n",
        // The machine's state as parameters: position, system, modes, tool.
        "G21 G10 L2 P2 X1 Y2 Z3\nG55 G0 X1 Y2 Z3\nG0 X[#<_x>+1] Y#5421 Z#5220\n"
        "G0 X#<_abs_x> Y#<_abs_z> Z#<_coord_system>\nG20 G0 X#5420\nG21 G91 G0 X#<_incremental>\n"
        "G90 G92 X0\nG0 Y#<_absolute> Z#<_y>\nG92.1\nG0 Y#<_metric> Z#<_imperial>\n"
        "T1 M6 G43\nG0 X#5400 Y#5422 Z#<_current_tool>\nS300 M4 G0 X#<_rpm> Y#<_spindle_on>\n"
        "G18 G0 X#<_plane> Y#<_line>\nM2\n",
        // Rotary axes, a G80 beside a motion, an arc end left out for a full circle, M70 to M72.
        "G21 G0 X1 A90\nG1 B45 C10 F100\nG80 G0 X2\nG2 I5\nG91 M70\nG90\nM72\nG0 X1\nM2\n",
    };
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        EXPECT_TRUE(ExpectSameAsController(program));
    }
    // What the controller takes and the reader does not: a problem that names the feature.
    const std::string unsupported[] = {
        "#5221=1",    "G0 X#5161",    "G0 X#<_vmajor>", "G76 P1 Z-1",
        "G5.2 X1 Y1", "G10 L1 P1 Z1", "G52 X1",
    };
    for (const std::string& line : unsupported) {
        const Toolpath path = ReadToolpath("G21 G0 X0 Y0\n" + line + "\nG0 X5\nM2\n");
        ASSERT_FALSE(path.problems.empty()) << line;
        EXPECT_EQ(path.problems[0].line, 2u) << line;
        EXPECT_EQ(path.problems[0].kind, ProblemKind::Unsupported) << line;
        EXPECT_TRUE(path.problems[0].message.starts_with("不支持") ||
                    path.problems[0].message.starts_with("需要机床"))
            << line << ": " << path.problems[0].message;
    }
    const std::string refused[] = {
        "G0 U1",
        "G0 X1 H1",
        "G4",
        "G92",
        "T7 M6",
        "G43 H9",
        "G28 G0 X1",
        "G91 G53 G0 X1",
        "G80 X1",
        "G81 X1 Z-2 F100",
        "F100 G81 X1 Z2 R1",
        "F100 G82 X1 Z-2 R-1",
        "F100 G83 X1 Z-2 R-1",
        "F100 G81 X1 Z-2 R-1 L0",
        "F100 G86 X1 Z-2 R1 P1",
        "M3\nT1 M6\nF100 G88 X1 Z-2 R1 P1",
        "M4 F100 G84 X1 Z-2 R1",
        "M3 F100 G87 X1 Z-2 R1 I1 J0",
        "M3 F100 G81 X1 Z-2 R1 I1",
        "M3 F100 G88 X1 Z-2 R1",
        "M3 F100 G81 X1 Z-2 R1 P0.5",
        "M3 F100 G85 X1 Z-2 R1 P0.5",
        "M3 F100 G83 X1 Z-2 R1 Q0.5 P0.5",
        "M3 F100 G82 X1 Z-2 R1 P0.5 Q0.5",
        "M72",
        "G1 X1 E1",
        "F100 G2 R5",
        "F100 G17 G2 X1 I5 K3",
        "G0 X1 (a (b) c)",
        // P and Q belong to G64 alone of the path modes.
        "G61 P1",
        "G61.1 P1",
        "G61 Q0.1",
    };
    for (const std::string& line : refused) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ExpectSameAsController("G21 G0 X0 Y0\n" + line + "\nG0 X5\nM2\n"));
    }
}

// Probing as the controller runs it without a machine: the probe reaches its target, which it
// reports in #5061 to #5069 with #5070 (no contact), and the next move starts 0.254 mm back
// towards where it came from; and what it refuses of probing.
TEST(ToolpathAgainstController, Probing) {
    struct Case {
        const char* program;
        bool runs;
    };
    const Case cases[] = {
        {"G21 G0 X0 Y0 Z5\nG38.2 Z-5 F10\nG0 X1\nG38.3 Z-6\nG38.4 Z2 F20\nG38.5 X3 F30\n"
         "G0 X#5061 Y#5062 Z#5063\nG0 X#5070\nM2\n",
         true},
        {"G21 G0 Z5\nG92 X10\nF10\nG38.2 X5 Y2 A5\nG0 X#5061 Y#5062 Z#5063\nG0 X#5064 Y#5065\n"
         "#5070=1\nG20 G38.3 X1\nG0 X#5070 Y#5061\nG91 G38.4 Y1\nG0 X#5062\nG90 G38.5 @1 ^45\n"
         "G38.3 Y0.1\nY0.3\nM2\n",
         true},
        // Where it stands: a probe that may miss goes nowhere, one that needs a contact is
        // refused.
        {"G21 F10\nG38.3 Z0\nG38.5 X0\nG0 X1\nM2\n", true},
        {"G21 F10\nG38.2 Y0 Z0\nM2\n", false},
        {"G21 F10\nG0 X1\nG38.4 X1\nM2\n", false},
        {"G21 G41 D1 F10\nG38.2 X5\nM2\n", false},
        {"G21\nG38.2 X5\nM2\n", false},
        {"G21 F10\nG53 G38.2 X5\nM2\n", false},
        {"G21 F10\nG38.2 X5 P1\nM2\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(ExpectSameAsController(c.program), c.runs);
    }
}

// Threads (G33) and rigid taps (G33.1, there and back) at K per turn of the spindle, in any
// plane and either distance mode; and what the controller refuses of them. A pitch of 0 or
// less, which it runs, is flagged: no machine cuts it.
TEST(ToolpathAgainstController, Threading) {
    struct Case {
        const char* program;
        bool runs;
    };
    const Case cases[] = {
        {"G21 S100 M3\nG33 X1 Z-5 K1\nG91 G33 Z-1 K0.5\nZ-1 K0.5\nG90 G33.1 Z-9 K0.5 A3\n"
         "G33.1 X1 K1 I2\nG18 G33 Z-12 K1\nM4 G19 G93 G33 Z-13 K1\nG0 X3\nM2\n",
         true},
        {"G21 S500 M3 G95 F0.1\nG1 Z-1\nG20 G33 Z-1 K0.1\nG1 Z-1.1\nG33.1 Z-1.5 K0.05\nM2\n", true},
        {"G21\nG33 Z-5 K1\nM2\n", false},
        {"G21 S100 M3\nG33 Z-5\nM2\n", false},
        {"G21 S100 M3\nG33.1 Z-5 K1\nZ-4\nM2\n", false},
        {"G21 S100 M3\nG33 Z-5 I1 K1\nM2\n", false},
        {"G21 S100 M3\nG33.1 Z-5 J1 K1\nM2\n", false},
        {"G21 S100 M3\nG33 Z-5 K1 F5\nM2\n", false},
        {"G21 S100 M3\nG33 Z-5 K1 P1\nM2\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(ExpectSameAsController(c.program), c.runs);
    }
    for (const char* pitch : {"0", "-1"}) {
        const Toolpath path =
            ReadToolpath(std::string("G21 S100 M3\nG33 Z-5 K") + pitch + "\nM2\n");
        ASSERT_EQ(path.problems.size(), 1u) << pitch;
        EXPECT_EQ(path.problems[0].line, 2u);
        EXPECT_EQ(path.problems[0].kind, ProblemKind::BadNumber);
    }
}

// The machine's inputs and outputs change nothing that moves; their words are checked as the
// controller checks them, and a wait for an input ends at once.
TEST(ToolpathAgainstController, InputsAndOutputs) {
    struct Case {
        const char* line;
        bool runs;
    };
    const Case cases[] = {
        {"M62 P0", true},         {"M63 P1.5 M7", true},   {"M64 P-1", true},
        {"M65 P3 G0 X2", true},   {"M66 P0 L1 Q5", true},  {"M66 P0", true},
        {"M66 E0 L0", true},      {"M66 P0 L9 Q1", true},  {"M66 P0 L0 Q-1", true},
        {"M67 E0 Q5", true},      {"M68 E0.5", true},      {"M62", false},
        {"M62 P0 Q1", false},     {"M62 P0 E1", false},    {"M62 P0 L1", false},
        {"M62 P0 M66 P1", false}, {"M66 L1", false},       {"M66 P0 L1", false},
        {"M66 P0 E0", false},     {"M66 P-1", false},      {"M66 P0 L-1", false},
        {"M66 P0 L0.5", false},   {"M66 E0 L1 Q1", false}, {"M67 Q5", false},
        {"M67 E-1 Q5", false},    {"M68 E0 Q5 P1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ExpectSameAsController(std::string("G21 F10\n") + c.line + "\nG0 X1\nM2\n"),
                  c.runs);
    }
}

// Polar coordinates: "@" the distance from the XY origin, "^" the angle in degrees, absolute
// or added to the tool's own under G91, for straight moves, arcs and drilled holes in any
// plane; and the places the controller refuses them.
TEST(ToolpathAgainstController, PolarCoordinates) {
    struct Case {
        const char* program;
        bool runs;
    };
    const Case cases[] = {
        {"G21 F100\nG1 X10\nG1 @5 ^90\nG1 @10 ^45 Z-1\nG91 @5 ^90\n@5\n^-30\nG90 ^180\nM2\n", true},
        {"G21 F100\nG1 X3 Y4\nG1 @10\nG1 ^90\nG0 @-2 ^400\nG1 ^90 ^180 @1 @2\nM2\n", true},
        {"G20 F10\nG1 X1\nG91 G1 @0.5 ^90\nG90 G2 ^0 R2\nG3 @1.5 ^180 I-1.5\nM2\n", true},
        // In the XY plane only, which counts as it stands before the line's G18 or G19.
        {"G21 F100\nG1 X1\nG18 G2 @1 ^90 Z1 R1\nG17\nG19 G0 @3 ^0\nM2\n", true},
        {"G21 F100\nG1 X1\nG18 G1 @2 ^30\nG2 @1 ^90 Z1 R1\nM2\n", false},
        {"G21 F100\nG18\nG17 G1 @2 ^30\nM2\n", false},
        {"G21 F100\nG0 X1 Y1\nG92 X0 Y0\nG1 @1 ^90\nG20 G91 ^90\nM2\n", true},
        // Holes on a circle, turned on by each repeat, or reached further out.
        {"G21 F100\nG0 X1 Z5\nG91 G81 R.1 Z-.5 ^60 L6\nG90 G81 Z-1 R1 @3 ^45\nM2\n", true},
        {"G21 F100\nG0 X1 Z5\nG91 G81 R.1 Z-.5 @1 L2\nM2\n", true},
        // No angle at the origin, nor a direction for an increment.
        {"G21 F100\nG1 ^90\nG1 X0 Y0\nG1 @5\nM2\n", false},
        {"G21 F100\nG91 G1 @5 ^10\nM2\n", false},
        {"G21 F100\nG1 X-0 Z1\nG91 G1 ^90\nM2\n", false},
        // Never beside X or Y, nor with anything but a motion.
        {"G21 F100\nG1 @10 ^30 X1\nM2\n", false},
        {"G21 F100\nG1 ^30 Y1\nM2\n", false},
        {"G21 F100\nG53 G0 @5 ^10\nM2\n", false},
        {"G21 F100\nG28 @5 ^10\nM2\n", false},
        {"G21 F100\nG92 @5\nM2\n", false},
        {"G21\nG43.1 @1\nM2\n", false},
        {"G21 F100\n@5 ^10\nM2\n", false},
        {"G21 F100\nG1 X1\nG2 @1 ^90 K1\nM2\n", false},
        {"G21 F100\nG1 X1\nG18 G2 @1 ^90 R1\nM2\n", false},
        {"G21 F100\nG1 X1\nG1 @\nM2\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(ExpectSameAsController(c.program), c.runs);
    }
}

// Cutter radius compensation with the controller's own tools (T1 3.175 mm, T3 5.1054 mm across)
// and diameters given: entries, convex corners rounded (straight across for G0), concave corners
// moved back with the moves across the plane held back with them, corners within 0.05 radian of
// straight on, the exit, and what may not happen while it is on.
TEST(ToolpathAgainstController, CutterRadiusCompensation) {
    struct Case {
        const char* program;
        bool runs;
    };
    const Case cases[] = {
        // Outside a square clockwise with G41 and anticlockwise with G42: convex corners.
        {"G21 F100\nG0 X-10 Y-10\nG41 D1\nG1 X0 Y0\nY20\nX30\nY0\nX0\nG40\nG0 X-10 Y-10\nM2\n",
         true},
        {"G21 F100\nG0 X-10 Y-10\nG42 D3\nG1 X0 Y0\nX30\nY20\nX0\nY0\nG40 G0 X-10\nM2\n", true},
        // Inside, the other way round: concave corners, the entry's end moved back too.
        {"G21 F100\nG0 X10 Y10\nG41 D1\nG1 X0 Y0\nX30\nY20\nX0\nY0\nG40\nG0 X10 Y10\nM2\n", true},
        {"G21 F100\nG0 X10 Y10\nG42 D1\nG1 X0 Y0\nY20\nX30\nY0\nX0\nG40 G1 X10 Y10\nM2\n", true},
        // Rapids round a convex corner go straight; a reversal; slanted corners.
        {"G21 F100\nG0 X-10 Y-10\nG41 D1\nG0 X0 Y0\nG0 Y20\nG1 X30\nG0 Y0\nG1 X15 Y0.5\n"
         "G1 X40 Y-7\nG40 G0 X-10\nM2\n",
         true},
        // Moves across the plane and dwells wait for the corner and move with it.
        {"G21 F100\nG41 D1\nG1 X20 Y0\nG1 Z-1\nG4 P1\nG1 Y20 Z-2\nG1 Z0\nG1 X0\nG40\nG0 X-10\nM2\n",
         true},
        {"G21 F100\nG41 D1\nG1 X10 Y0\nG4 P1\nG1 X20\nG40\nG4 P2\nG1 X30\nM2\n", true},
        // Within 0.05 radian of straight on neither arc nor cut back; just beyond, both.
        {"G21 F100\nG41.1 D20\nG1 X20 Y0\nG1 X40 Y0.9\nG1 X60 Y0.9\nG1 X80 Y-0.3\nG1 X100 Y-0.3\n"
         "G1 X120 Y0.9\nG40 G1 X130\nM2\n",
         true},
        // Incremental and polar moves count from the programmed point, not the tool's.
        {"G21 F100\nG0 X-10\nG41 D1\nG1 X0 Y0\nG91 G1 X10\nY10\nG90 G1 @20 ^90\nG40 G1 X0\nM2\n",
         true},
        // Diameters given, a negative one on the other side, none at all, inches, a change of
        // units on the way, inverse time, a rotary axis turning at a corner.
        {"G20 F10\nG42.1 D-0.5\nG1 X1\nG1 Y1\nG40 G1 X0\nG41.1 D0\nG1 X2\nG40\nM2\n", true},
        {"G21 F100\nG41\nG1 X10 Y0\nG1 Y10\nG40\nT1 M6\nG42\nG1 X20\nG1 Y20\nG20\nG1 X0\n"
         "G40 G1 Y0\nM2\n",
         true},
        {"G21 G93\nG41 D1\nG1 X10 Y0 F2\nG1 Y10 F3\nG1 X0 A90 F4\nG40 G1 X-5 F1\nM2\n", true},
        // Arcs: a rounded outline outside and a pocket inside, tangent and not, both sides.
        {"G21 F100\nG0 X-10 Y-10\nG41 D1\nG1 X0 Y0\nG1 Y20\nG2 X10 Y30 R10\nG1 X30\n"
         "G2 X40 Y20 I0 J-10\nG1 Y0\nG1 X0\nG40 G0 X-10 Y-10\nM2\n",
         true},
        {"G21 F100\nG0 X20 Y20\nG41 D3\nG1 X20 Y0\nG3 X40 Y20 I0 J20\nG3 X20 Y40 R20\n"
         "G3 X0 Y20 R20\nG3 X20 Y0 I20 J0\nG40 G1 X20 Y20\nM2\n",
         true},
        {"G21 F100\nG0 X20 Y20\nG42.1 D6\nG1 X20 Y0\nG2 X0 Y20 I0 J20\nG2 X20 Y40 R20\n"
         "G1 X40 Y40\nG1 Y0\nG1 X20\nG40 G1 X20 Y20\nM2\n",
         true},
        // A whole circle, a helix, an arc after moves across the plane.
        {"G21 F100\nG0 X30 Y20\nG41 D1\nG1 X40 Y20\nG3 I-20\nG1 Z-1\nG3 X20 Y40 Z-2 R20\n"
         "G40 G1 X20 Y20\nM2\n",
         true},
        // The ZX plane, where the controller compensates too.
        {"G21 F100\nG18\nG0 X-10 Z-10\nG41 D1\nG1 X0 Z0\nG1 Z20\nG2 X10 Z30 R10\nG1 X30\n"
         "G3 X40 Z40 I0 K10\nG40 G1 X50\nM2\n",
         true},
        // Entry arcs, R and I J, on both sides; arcs meeting arcs inside and outside, the tops
        // of an "m" and an "h".
        {"G21 F100\nG0 X-20 Y0\nG41.1 D4\nG2 X0 Y20 R20\nG2 X20 Y0 R20\nG40 G1 X30\nM2\n", true},
        {"G21 F100\nG0 X-20 Y0\nG42.1 D4\nG3 X0 Y-20 I20 J0\nG1 X10\nG40 G1 X30\nM2\n", true},
        {"G21 F100\nG41.1 D2\nG1 X0 Y10\nG2 X10 Y10 R5\nG2 X20 Y10 R5\nG1 Y0\nG3 X30 Y0 R5\n"
         "G3 X40 Y0 R5\nG40 G1 Y-10\nM2\n",
         true},
        {"G21 F100\nG42.1 D2\nG1 X0 Y10\nG2 X10 Y10 R5\nG2 X20 Y10 R5\nG1 Y0\nG3 X30 Y0 R5\n"
         "G3 X40 Y0 R5\nG1 Y20\nG3 X20 Y20 R10\nG40 G1 Y30\nM2\n",
         true},
        {"G21 F100\nG41.1 D2\nG1 X20 Y0\nG3 X10 Y10 R10\nG1 Y20\nG2 X0 Y30 R10\nG1 X-10\n"
         "G40 G0 X-20\nM2\n",
         true},
        // Refused: an entry not longer than the radius, or across the plane; a concave corner
        // the tool cannot reach; turning it on twice, or off the XY and ZX planes.
        {"G21 F100\nG41 D1\nG1 X1 Y0\nM2\n", false},
        {"G21 F100\nG41 D1\nG1 Z-1\nM2\n", false},
        {"G21 F100\nG41 D1\nG1 X10 Y0\nG1 X11\nG1 X10 Y5\nM2\n", false},
        // The last move before G40, shorter than the radius after a concave corner, cannot
        // reach its own offset end, with or without moves across the plane between.
        {"G21 F100\nG1 X-23.2 Y-13.2\nG42.1 D5\nG1 X6.3 Y22\nG1 X7\nG40 G0 Z5\nM2\n", false},
        {"G21 F100\nG1 X-23.2 Y-13.2\nG42.1 D5\nG1 X6.3 Y22\nG1 X7\nG0 Z5\nG40\nM2\n", false},
        // An arc the tool does not fit inside, an entry arc too short, concave corners with arcs
        // the tool cannot reach.
        {"G21 F100\nG0 X5 Y-5\nG41.1 D4\nG1 X5 Y0\nG3 X6 Y1 R1\nM2\n", false},
        {"G21 F100\nG41.1 D4\nG3 X1 Y1 R1\nM2\n", false},
        {"G21 F100\nG41.1 D4\nG1 X20 Y0\nG1 X21\nG3 X19 Y2 R2\nM2\n", false},
        {"G21 F100\nG41.1 D4\nG1 X20 Y0\nG3 X21 Y1 R1.5\nG1 X18 Y0\nM2\n", false},
        {"G21 F100\nG41.1 D4\nG1 X20 Y0\nG1 X21\nG3 X11 Y10 R10\nM2\n", false},
        {"G21 F100\nG41.1 D4\nG1 X20 Y0\nG3 X21 Y0.05 R10\nG1 X21 Y10\nM2\n", false},
        {"G21 F100\nG41.1 D4\nG1 X20 Y0\nG3 X25 Y1.27 R10\nG3 X24 Y3 R3\nM2\n", false},
        {"G21 F100\nG41 D1\nG1 X10\nG42\nM2\n", false},
        {"G21 F100\nG19 G41 D1\nM2\n", false},
        // D: a tool in the table, a whole number, only with G41 or G42; G41.1 needs it.
        {"G21 F100\nG41 D7\nM2\n", false},
        {"G21 F100\nG41 D1.5\nM2\n", false},
        {"G21 F100\nG1 X1 D1\nM2\n", false},
        {"G21 F100\nG41.1\nM2\n", false},
        // The first move after G40 must be straight.
        {"G21 F100\nG41 D1\nG1 X10 Y0\nG1 Y10\nG40 G2 X0 R10\nM2\n", false},
        {"G21 F100\nG41 D1\nG1 X10 Y0\nG40\nG4 P1\nG2 X0 Y10 R10\nM2\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(ExpectSameAsController(c.program), c.runs);
    }
    // What may not change while it is on, with any radius, refused on its line.
    const std::string whileOn[] = {
        "M6",  "G18", "G43 H1",       "G49",           "G54",           "G64",       "G92 X0",
        "G28", "G30", "G10 L2 P1 X1", "G10 L20 P0 X1", "G81 X1 Z-1 R1", "G53 G0 X1", "G41 D1",
    };
    for (const std::string& line : whileOn) {
        for (const char* tool : {"D0", "D1"}) {
            const std::string program = std::string("G21 F100\nG42 ") + tool +
                                        "\nG1 X10 Y10\nG1 X20\n" + line + "\nG1 X30\nM2\n";
            SCOPED_TRACE(program);
            ExpectSameAsController(program);
        }
    }
    // What the controller takes and the reader does not: a pause, an arc of more than one
    // turn, M72 turning it back on, turning it on again before the tool has left the path.
    const std::string unsupported[] = {
        "G41 D1\nG1 X10 Y0\nM0",
        "G41 D1\nG1 X10 Y0\nG3 X0 Y0 R5 P2",
        "M70\nG41 D0\nM72",
        "G41 D1\nG1 X10 Y0\nG40\nG41 D1",
    };
    for (const std::string& lines : unsupported) {
        const std::string program = "G21 F100\n" + lines + "\nG1 X5\nM2\n";
        SCOPED_TRACE(program);
        EXPECT_EQ(RunControllerInterpreter(program, kSimulatorTools).exitCode, 0);
        const Toolpath path = ReadToolpath(program, ControllerToolTable(kSimulatorTools));
        ASSERT_FALSE(path.problems.empty());
        EXPECT_EQ(path.problems[0].kind, ProblemKind::Unsupported) << path.problems[0].message;
    }
}

// Seeded random paths of lines and arcs with compensation on either side and tools of any
// size: whatever the controller makes of them, moves or a refusal, the reader makes too.
TEST(ToolpathAgainstController, CutterRadiusCompensationOnRandomPaths) {
    std::mt19937 random(20261213);
    const auto number = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int i = 0; i < 100; ++i) {
        std::ostringstream program;
        program << "G21 F100\nG0 X" << number(-30, 30) << " Y" << number(-30, 30) << "\n"
                << (number(0, 1) == 0 ? "G41.1" : "G42.1") << " D" << number(1, 12) << "\n";
        for (int move = number(3, 10); move > 0; --move) {
            const int x = number(-40, 40);
            const int y = number(-40, 40);
            switch (number(0, 4)) {
                case 0:
                case 1:
                    program << "G1 X" << x << " Y" << y << "\n";
                    break;
                case 2:
                    program << "G0 X" << x << " Y" << y << "\n";
                    break;
                default:
                    // A radius long enough for any chord of this box, either way round.
                    program << (number(0, 1) == 0 ? "G2" : "G3") << " X" << x << " Y" << y << " R"
                            << (number(0, 3) == 0 ? "-" : "") << number(60, 120) << "\n";
            }
            if (number(0, 5) == 0) program << "G1 Z" << -number(0, 5) << "\n";
        }
        program << "G40 G1 X0 Y0\nM2\n";
        SCOPED_TRACE(program.str());
        ExpectSameAsController(program.str());
        if (HasFailure()) return;
    }
}

// Small programs on which the reader once read moves other than the controller's: tool lengths
// taken on a tool change, from M61, H0, after T0 or across a change of units; G10 L20 on a
// system not in use; a cycle under G98 after one under G99. Moves as the controller's, and the
// figures as the moves show them.
TEST(ToolpathAgainstController, ToolLengthsOffsetsAndCyclesOnceReadOtherwise) {
    struct Case {
        const char* program;
        double rapidLength;  // mm, as the controller's moves add up
        double deepestZ;
        std::size_t plunges;
        std::size_t rotaryMoves;
    };
    const Case cases[] = {
        // After a tool change the controller takes its place again from its last move, which
        // undoes a G43 on the line of the change but not one on a line after it.
        {"T1 M6 G43\nG0 Z10\nM2\n", 10, 0, 0, 0},
        {"T1 M6\nG43\nG0 Z10\nM2\n", 22.9794, 0, 0, 0},
        {"T1 M6 G43\nG0 X1\nM2\n", 1, 0, 0, 0},
        {"T1 M6\nG43\nG0 X1\nM2\n", 1, 0, 0, 0},
        // M61 names the tool G43 takes the length of; H0 and T0 keep the loaded tool's.
        {"G0 Z0\nM61 Q3 G43\nG53 G0 Z0\nM2\n", 32.3342, 0, 0, 0},
        {"T1 M6\nG0 Z0\nM61 Q3\nG43\nG0 X1\nM2\n", 1, 0, 0, 0},
        {"T2 M6\nG0 Z0\nT0 M6\nG43 H0\nG0 X1\nM2\n", 1, 0, 0, 0},
        {"T1 M6\nG0 Z0\nG43 H0\nG0 X1\nM2\n", 1, 0, 0, 0},
        {"T1 M6\nG0 Z0\nT0 M6\nG43\nG0 X1\nM2\n", 1, 0, 0, 0},
        // The length stays the number it was across G20, and G49 takes that number off.
        {"G21 G43 H2\nG20\nG49\nG0 X1\nM2\n", 25.4, 0, 0, 0},
        {"G20 G43 H1\nG21\nG0 X1\nG49\nG0 X2\nM2\n", 2, 0, 0, 0},
        // G73 under G98 after a G81 under G99: to the next hole at the R plane the tool is at,
        // back to the height the cycles began at.
        {"G0 Z20\nG81 X10 Y10 Z-6 R10 F100\nG98 G73 X0 Y0 Z5 R6 Q1\nM2\n", 93.2843, -6, 2, 0},
        {"G0 Z20\nG99 G81 X10 Y10 Z-6 R10 F100\nG98 X0 Y0 R12\nX5\nM2\n", 150.4626, -6, 3, 0},
        {"G0 Z20\nG81 X10 Y10 Z-6 R10 F100\nG98 G73 X0 Y0 Z-6 R10 Q4\nM2\n", 114.2246, -6, 5, 0},
        // G10 L20 sets a system, in use or not, from where the tool is, G92 and tool offsets
        // kept.
        {"G10 L20 P2 X5\nG10 L20 P2 X5\nG55\nG0 Y1\nM2\n", 1, 0, 0, 0},
        {"G10 L2 P2 X3\nG10 L20 P2 X5\nG10 L20 P2 X5\nG55\nG0 Y1\nM2\n", 1, 0, 0, 0},
        {"G0 X2 Z1\nG92 X1 Z1\nG43 H1\nG10 L20 P2 X5 Z5\nG55\nG0 Y1\nM2\n", 3.2361, 0, 0, 0},
        {"G0 X2 Z1\nG92 X1 Z1\nG43 H1\nG10 L20 P1 X5 Z5\nG0 Y1\nM2\n", 3.2361, 0, 0, 0},
        // An arc across Z is as deep as the bottom of its curve, not of its ends.
        {"G18 G1 X10 Z0 F100\nG3 X0 Z0 R5\nM2\n", 0, -5, 0, 0},
        {"G19 G1 Y10 Z-1 F100\nG2 Y0 Z-1 R5\nG18 G3 X4 Z-1 R2\nM2\n", 0, -6, 1, 0},
        // G28 without axis words takes the rotary axes home too, to where G28.1 stored them;
        // with axis words only those, a rotary one included.
        {"G0 B90\nG28\nM2\n", 0, 0, 0, 2},
        {"G0 X1 B90\nG28.1\nG0 X5 B0 A10\nG28 X2\nG0 B5\nG28\nM2\n", 9, 0, 0, 4},
        {"G0 X5 B90\nG28 B0\nG91 G30 C10 X1\nM2\n", 12, 0, 0, 4},
        // A level edge under compensation in G18 is no plunge, whatever the last bit says.
        {"G21 F100\nG18\nG0 X-10 Z10\nG41.1 D2\nG1 X0 Z0\nG1 X20\nG1 Z-5\nG40 G1 X30\nM2\n",
         14.1421, -5, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_TRUE(ExpectSameAsController(c.program));
        const Toolpath path = ReadToolpath(c.program, ControllerToolTable(kSimulatorTools));
        const ToolpathFigures figures = MeasureToolpath(path.moves);
        EXPECT_NEAR(figures.rapidLength, c.rapidLength, 1e-3);
        EXPECT_NEAR(figures.deepestZ.value_or(0), c.deepestZ, 1e-9);
        EXPECT_EQ(figures.plunges, c.plunges);
        EXPECT_EQ(figures.rotaryMoves, c.rotaryMoves);
    }
}

// Outside G17 the controller taps along other axes than the hole's and does not return as
// G98 asks: the reader refuses the line by name instead of drawing either.
TEST(ToolpathAgainstController, TappingOutsideTheXyPlaneIsAControllerFault) {
    for (const char* plane : {"G18", "G19"}) {
        const std::string program = std::string("G21\nS500 M3\nG0 X5 Y6 Z7\n") + plane +
                                    " G98 G84 X1 Y2 Z3 R4 F10\nG17 G0 X0\nM2\n";
        SCOPED_TRACE(program);
        const ControllerRun run = RunControllerInterpreter(program);
        EXPECT_EQ(run.exitCode, 0);
        // Its tap feeds away from the hole's line (X1 Z3 in G18, Y2 Z3 in G19).
        ASSERT_GE(run.moves.size(), 4u);
        const Point feed = run.moves[3].end;
        EXPECT_FALSE(plane == std::string("G18") ? feed.x == 1 && feed.z == 3
                                                 : feed.y == 2 && feed.z == 3);
        const Toolpath path = ReadToolpath(program);
        ASSERT_EQ(path.problems.size(), 1u);
        EXPECT_EQ(path.problems[0].line, 4u);
        EXPECT_EQ(path.problems[0].kind, ProblemKind::ControllerFault);
        EXPECT_EQ(path.moves.size(), 2u);  // the lines around it are read
    }
    EXPECT_TRUE(ExpectSameAsController("G21\nS500 M3\nG0 X5 Y6 Z7\nG98 G84 X1 Y2 Z3 R4 F10\nM2\n"));
}

// Without a tool table, the controller given one of every tool 0 long and 0 across: Z as the
// program writes it after G43, whatever the tool, and cutter radius compensation along the
// programmed path.
TEST(ToolpathAgainstController, WithoutAToolTableEveryToolIsOfNoSize) {
    const std::string programs[] = {
        "G21 T1 M6\nG43\nG0 Z10\nG91 G0 Z-3\nM2\n",
        "G21 T57 M6\nG43 H12\nG0 Z10\nM61 Q999 G43\nG0 X1\nM2\n",
        "G21 F100 T5 M6\nG41\nG1 X10 Y0\nG1 Y10\nG40 G1 X0\nG42 D7\nG1 X-10\nG40\nM2\n",
        "G20 F10 G18\nG41 D3\nG1 X1 Z0\nG1 Z-1\nG40\nM2\n",
    };
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        EXPECT_TRUE(ExpectSameAsController(program, {}, ""));
    }
    const ToolpathFigures figures = MeasureToolpath(ReadToolpath(programs[0]).moves);
    EXPECT_NEAR(figures.rapidLength, 13, 1e-9);
}

// Programs rs274 refuses; the reader must point at the same line.
TEST(ToolpathAgainstController, RefusedPrograms) {
    const std::string start = "G00 X0 Y0\r\nM03 S9000 F200\r\nG01 X10 Y10\r\n";
    const std::string bad[] = {
        "G01 X20 Q5",
        "G01 X20 W5",
        "G01 X20 X30",
        "G01 X1.2.3",
        "G01 Xabc",
        "G01 X1e3",
        "G02 X30 Y10 R5",
        "G02 X10 Y10 R5",
        "G03 X30 Y10 I9 J0",
        "G02 X30 Y10",
        "G02 X30 Y10 R10 I10",
        "G01 X20 F-5",
        "G00 G01 X20",
        "M03 M05",
        "G01 X20 I5",
        "G01 X20 N5",
        "G01 X20 (open",
        "G01 X20 \xe4\xb8\xad",
        "G1000 X20",
        "G01 X20 F0",
    };
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ExpectSameAsController(start + line + "\r\nG01 X0 Y0\r\nM30\r\n"));
    }
    EXPECT_FALSE(ExpectSameAsController("X5\r\nM30\r\n"));          // no motion mode
    EXPECT_FALSE(ExpectSameAsController(start + "G01 X0 Y0\r\n"));  // no program end
    std::string deleted = kArcReferenceProgram;
    deleted.erase(deleted.find("G01 X93 Y66\r\n"), 13);  // the arc after it now cannot reach
    EXPECT_FALSE(ExpectSameAsController(deleted));
}

}  // namespace
}  // namespace gcode
