// The three stages of the reader, each on its own: the lexer's lines and words, the block's
// codes by modal group, the interpreter's moves. The programs as a whole are checked against
// the controller in toolpath_controller_test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcode/reader/block.h"
#include "gcode/reader/interpreter.h"
#include "gcode/reader/program_lexer.h"

namespace gcode {
namespace {

TEST(ProgramLexer, ContractExample) {
    const ParameterStore parameters;
    ProgramLexer lexer("N10 g1 x 1.5 (cut) F100\n%\nG1 X#<depth>", parameters);
    ASSERT_TRUE(lexer.Next());
    const LexedLine& first = lexer.Line();
    EXPECT_EQ(first.number, 1u);
    EXPECT_FALSE(first.problem);
    EXPECT_TRUE(first.commented);
    ASSERT_EQ(first.words.size(), 3u);
    EXPECT_EQ(first.words[0].letter, 'G');
    EXPECT_EQ(first.words[0].value, 1);
    EXPECT_EQ(first.words[1].letter, 'X');
    EXPECT_EQ(first.words[1].value, 1.5);
    EXPECT_EQ(first.words[1].text, "x 1.5");
    EXPECT_EQ(first.words[2].letter, 'F');
    ASSERT_TRUE(lexer.Next());
    EXPECT_TRUE(lexer.Line().percent);
    EXPECT_TRUE(lexer.Line().words.empty());
    ASSERT_TRUE(lexer.Next());
    ASSERT_TRUE(lexer.Line().problem);
    EXPECT_EQ(lexer.Line().problem->message, "参数 #<depth> 没有赋值");
    EXPECT_FALSE(lexer.Next());
}

// What each kind of line is to the lexer; the reader's rules for "%" and the program's end
// build on it.
TEST(ProgramLexer, KindsOfLines) {
    struct Case {
        const char* line;
        bool blank;
        bool commented;
        bool percent;
        const char* problem;  // "" for none
    };
    const Case cases[] = {
        {" \t\r", true, false, false, ""},
        {"(a comment)", false, true, false, ""},
        {"; a comment", false, true, false, ""},
        {" % ", false, false, true, ""},
        {"%(tape)", false, true, false, "不认识的字 %"},
        {"(open", false, true, false, "括号注释没有闭合"},
        {"G0 X1 (a (b) c)", false, true, false, "括号里不能再有括号"},
        {"G0 X[1/0]", false, false, false, "除数为零"},
        {"o<part> call", false, false, false, ""},
        {"o<part> goto", false, false, false, "O 后面要 sub、call、if、while、do、repeat 等：GOTO"},
        {"o1 if [1] G0", false, false, false, "O 字这一行只能有 [值]"},
        {"O100", false, false, false, ""},
        {"G0 X1 N5", false, false, false, "行号只能在行首"},
        {"G0 X1.2.3", false, false, false, "读不出的数字 X1.2.3"},
    };
    for (const Case& c : cases) {
        const ParameterStore parameters;
        ProgramLexer lexer(c.line, parameters);
        ASSERT_TRUE(lexer.Next()) << c.line;
        const LexedLine& line = lexer.Line();
        EXPECT_EQ(line.blank, c.blank) << c.line;
        EXPECT_EQ(line.commented, c.commented) << c.line;
        EXPECT_EQ(line.percent, c.percent) << c.line;
        EXPECT_EQ(line.problem ? line.problem->message : "", c.problem) << c.line;
    }
}

// One line read into a block; the block's words are the lexer's, which it keeps.
struct ReadLine {
    explicit ReadLine(const char* text) : lexer(text, parameters) {
        lexer.Next();
        problem = lexer.Line().problem;
        if (!problem) problem = ReadBlock(lexer.Line().words, block);
    }
    std::string Message() const { return problem ? problem->message : ""; }

    ParameterStore parameters;
    ProgramLexer lexer;
    Block block;
    std::optional<LineProblem> problem;
};

TEST(ReadBlock, ContractExamples) {
    const ReadLine read("G0 G90 X1 M3 S1000");
    ASSERT_FALSE(read.problem);
    const Block& block = read.block;
    EXPECT_TRUE(block.Holds(Code::Rapid, ModalGroup::Motion));
    EXPECT_TRUE(block.Holds(Code::Absolute, ModalGroup::Distance));
    EXPECT_TRUE(block.Holds(Code::SpindleClockwise, ModalGroup::Spindle));
    EXPECT_EQ(block.Value('X'), 1);
    EXPECT_EQ(block.Value('S'), 1000);
    EXPECT_FALSE(block.Has('Y'));

    EXPECT_EQ(ReadLine("G0 G1 X1").Message(), "同一类的代码一行里出现两次：G1");
    EXPECT_EQ(ReadLine("G76 P1 Z-1").Message(), "不支持：螺纹切削循环 G76");
}

TEST(ReadBlock, CodesAsTheControllerGroupsThem) {
    struct Case {
        const char* line;
        const char* problem;  // "" for none
    };
    const Case cases[] = {
        {"G80 G0 X1", ""},  // G80 gives way to another motion
        {"G0 G80 X1", ""},
        {"G59.3 G91.1 G43.1 Z1", ""},
        {"M3 M8 M48", ""},
        {"M7 M8", "同一类的代码一行里出现两次：M8"},
        {"G4 P1 G4 P2", "同一类的代码一行里出现两次：G4"},
        {"G28 G92 X0", "一行里只能有一个 G4/G10/G28/G30/G53/G92：G92"},
        {"G1.5 X1", "不认识的代码 G1.5"},
        {"G1.000001 X1", ""},  // a code is read to a tenth, within a tolerance
        {"G99.999995 X1", "不认识的代码 G99.999995"},  // G100, past the last code
        {"M150", "不支持：自定义 M 代码 M150"},
        {"G38.2 Z-1", ""},
        {"G0 U1", "需要机床：U V W 轴"},
        {"X1 X2", "一行里有两个 X"},
        {"M0 M3 M7 M48 M6 M70", "同一类的代码一行里出现两次：M70"},  // with the spindle's
    };
    for (const Case& c : cases) EXPECT_EQ(ReadLine(c.line).Message(), c.problem) << c.line;
    const ReadLine motion("G80 G1 X1");
    EXPECT_TRUE(motion.block.Holds(Code::Feed, ModalGroup::Motion));
    const ReadLine system("G59.2");
    EXPECT_EQ(system.block.In(ModalGroup::CoordinateSystem)->index, 7);
    EXPECT_EQ(CodeName(*system.block.In(ModalGroup::CoordinateSystem)), "G59.2");
}

TEST(Interpreter, ContractExample) {
    Interpreter machine(ToolTable{}, 1000);
    std::vector<Move> moves;
    for (const char* line : {"G21 G1 X10 F100", "G92 X0", "G1 X5"}) {
        const ReadLine read(line);
        ASSERT_FALSE(read.problem) << line;
        EXPECT_FALSE(machine.Execute(read.block, 1, moves)) << line;
    }
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].end.x, 10);
    EXPECT_EQ(moves[1].start.x, 0);
    EXPECT_EQ(moves[1].end.x, 5);
    EXPECT_FALSE(machine.Ended());
}

// A line that cannot run leaves the machine as it was, its moves included.
TEST(Interpreter, ARefusedLineChangesNothing) {
    Interpreter machine(ToolTable{}, 1000);
    std::vector<Move> moves;
    EXPECT_FALSE(machine.Execute(ReadLine("G21 G0 Z5 F100").block, 1, moves));
    // The cycle would rise to R, then finds its dwell missing.
    EXPECT_TRUE(machine.Execute(ReadLine("G20 G91 G82 X1 Z-1 R1").block, 2, moves));
    EXPECT_FALSE(machine.Execute(ReadLine("G0 X1").block, 3, moves));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].end.x, 1);  // still in mm, absolute, Z not shifted
    EXPECT_EQ(moves[1].end.z, 5);
}

}  // namespace
}  // namespace gcode
