// Values, expressions and parameters as a line reads them. Every value and refusal here is what
// LinuxCNC's rs274 gives for the same text (run with -g); the programs as a whole are compared
// with it in toolpath_controller_test.
#include "gcode/reader/expression.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gcode/reader/parameters.h"
#include "gcode/reader/toolpath.h"

namespace gcode {
namespace {

using Assignments = std::vector<Assignment>;

// What one read produced: a value, or else a problem message with the value left empty.
struct Read {
    std::optional<double> value;
    std::string problem;
    std::string rest;  // the significant characters after the value
};

// Reads one value from the start of the first line of text against the given parameters, then
// collects what is left on that line, so a test can see where reading stopped.
Read ReadAt(const std::string& text, const ParameterValues& values) {
    ProgramCursor cursor(text);
    cursor.NextLine();
    Read read;
    double value = 0;
    // A returned problem means the read was refused; rest then stays empty.
    if (auto problem = ReadValue(cursor, values, value)) {
        read.problem = problem->message;
        return read;
    }
    read.value = value;
    for (; !cursor.AtLineEnd(); cursor.Next()) read.rest.push_back(cursor.Peek());
    return read;
}

TEST(ReadValue, ContractExamples) {
    const ParameterStore none;
    const Read first = ReadAt("[1+2*3**2] Y#1", none);
    // 3**2 is 9, times 2 is 18, plus 1 is 19: ** binds tighter than *, which binds tighter than +.
    EXPECT_EQ(first.value, 19);
    EXPECT_EQ(first.rest, "Y#1");
    // The two-argument ATAN gives the angle of the point x -1, y 1 in degrees, which is 135.
    EXPECT_EQ(ReadAt("ATAN[1]/[-1]", none).value, 135);
    EXPECT_EQ(ReadAt("[1/[2-2]]", none).problem, "除数为零");
}

TEST(ReadValue, OperatorsAndPrecedenceAsTheControllerHasThem) {
    struct Case {
        const char* text;
        double value;
    };
    // Exact equality suffices because every expected value here is exactly representable. For
    // [2**3**2], left to right means (2**3)**2 = 64, not 2**9 = 512; for [-7 MOD 3] the result is
    // 2, since -7 = 3 * -3 + 2.
    const Case cases[] = {
        {"[2**3**2]", 64},  // each level from left to right, ** too
        {"[2*3**2]", 18},
        {"[1-2-3]", -4},
        {"[8/2/2]", 2},
        {"[-2**2]", 4},  // a sign belongs to its value
        {"[1 + 2 EQ 3]", 1},
        {"[1 OR 0 AND 0]", 0},  // the logic operators share a level
        {"[3 GT 2 EQ 1]", 1},
        {"[5 XOR 3]", 0},
        {"[0.5 AND 1]", 1},
        {"[0.00001 EQ 0]", 1},  // within 0.0001
        {"[1 NE 1.0000001]", 0},
        {"[2 LE 2.00001]", 1},
        {"[2.00001 LE 2]", 0},  // the others exactly
        {"[1 GE 1.00001]", 0},
        {"[1 LT 2]", 1},
        {"[7 MOD 3]", 1},
        {"[-7 MOD 3]", 2},  // never negative
        {"[7 MOD -3]", 1},
        {"[-7.5 MOD 2]", 0.5},
        {"[1 2]", 12},  // blanks inside a number
        {"--1", 1},
        {"-+1", -1},
        {"+[1]", 1},
    };
    const ParameterStore none;
    for (const Case& c : cases) {
        EXPECT_EQ(ReadAt(c.text, none).value, c.value) << c.text;
    }
}

TEST(ReadValue, FunctionsInDegrees) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"SQRT[4]", 2},          {"ABS[-3]", 3},     {"EXP[0]", 1},     {"LN[1]", 0},
        {"ACOS[1]", 0},          {"ASIN[1]", 90},    {"SIN[90]", 1},    {"COS[180]", -1},
        {"ATAN[-1]/[-1]", -135}, {"FIX[-2.5]", -3},  {"FUP[-2.5]", -2}, {"ROUND[2.5]", 3},
        {"ROUND[-2.5]", -3},     {"[sin[30]*2]", 1}, {"EXISTS[#1]", 1}, {"EXISTS[#<nope>]", 0},
        {"EXISTS[#0]", 0},
    };
    const ParameterStore none;
    for (const Case& c : cases) {
        const Read read = ReadAt(c.text, none);
        // ASSERT, so that a refusal reports its problem and stops before the dereference below.
        ASSERT_TRUE(read.value) << c.text << ": " << read.problem;
        EXPECT_NEAR(*read.value, c.value, 1e-12) << c.text;
    }
    // TAN[45] gets a tighter tolerance of its own.
    EXPECT_NEAR(*ReadAt("TAN[45]", none).value, 1, 1e-15);
}

TEST(ReadValue, RefusesWhatTheControllerRefuses) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"[1/0]", "除数为零"},
        {"[SQRT[-1]]", "负数不能开平方 SQRT"},
        {"[LN[0]]", "LN 的参数要大于 0"},
        {"[ASIN[2]]", "ASIN 的参数超出 -1 到 1"},
        {"[ACOS[-2]]", "ACOS 的参数超出 -1 到 1"},
        {"[-8**[1/3]]", "负数不能开分数次方"},
        {"[1 MOD 0]", "计算结果不是数"},
        {"[10**400]", "计算结果超出范围"},
        {"[FOO[1]]", "不认识的函数 foo"},
        {"[ABS -1]", "abs 后面要 ["},
        {"[ATAN[1]]", "ATAN 要写成 ATAN[y]/[x]"},
        {"[1", "表达式缺少 ]"},
        {"[1+]", "这里要数值"},
        {"[1 FOO 2]", "不认识的运算 foo"},
        {"#1.5", "这里要整数"},
        {"#[0.9999]", "这里要整数"},
        {"#0", "参数号超出范围 #1–#5601"},
        {"#5602", "参数号超出范围 #1–#5601"},
        {"#<nope>", "参数 #<nope> 没有赋值"},
        {"#<open", "参数名缺少 >"},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]", "表达式嵌套太深"},
    };
    const ParameterStore none;
    for (const Case& c : cases) {
        // Messages are compared as exact strings, so any change of wording in the reader shows up
        // here.
        EXPECT_EQ(ReadAt(c.text, none).problem, c.problem) << c.text;
    }
}

TEST(ReadValue, ParametersByNumberAndByName) {
    ParameterStore store;
    // Each assignment gives a number, a name and a value, with number 0 for a named parameter. The
    // cases show that names match regardless of case and blanks (#<De Pth> reads DEPTH), and that
    // ##2 reads #2, which is 1, and then #1, which is 2.
    store.Apply(Assignments{{1, "", 2}, {2, "", 1}, {0, "DEPTH", 0.5}, {0, "_WIDTH", 3}});
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"#1", 2},          {"##2", 2},       {"#[1.0001]", 2}, {"-#1", -2},  {"#<depth>", 0.5},
        {"#<De Pth>", 0.5}, {"#<_width>", 3}, {"#5599", 1},     {"#5600", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadAt(c.text, store).value, c.value) << c.text;
    }
}

// Numbered #1 to #30 and names without a leading underscore belong to a call; #31 and up and names
// starting with an underscore are shared with the caller.
TEST(ParameterStore, CallsKeepTheirOwnLocalsAndArguments) {
    ParameterStore store;
    store.Apply(Assignments{{1, "", 7}, {31, "", 8}, {0, "A", 1}, {0, "_G", 2}});
    // EnterCall raises CallDepth by one, from 0 to 1 here.
    store.EnterCall();
    EXPECT_EQ(store.CallDepth(), 1u);
    store.Apply(Assignments{{1, "", 70}, {31, "", 80}, {0, "_G", 20}});
    EXPECT_FALSE(store.Named("A"));  // the caller's local is not seen
    // This A belongs to the call only: after LeaveCall the caller's A reads 1 again.
    store.Apply(Assignments{{0, "A", 10}});
    store.LeaveCall();
    EXPECT_EQ(store.Numbered(1), 7);    // #1 to #30 come back
    EXPECT_EQ(store.Numbered(31), 80);  // the others do not
    EXPECT_EQ(store.Named("A"), 1);
    EXPECT_EQ(store.Named("_G"), 20);
}

}  // namespace
}  // namespace gcode
