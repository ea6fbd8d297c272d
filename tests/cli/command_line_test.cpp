// The contour-gcode command run as a process, as a script runs it: the bytes it writes, its
// exit codes and messages, the files it saves or keeps, and --inspect's report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "gcode/contour/contour_generator.h"
#include "testing/files.h"
#include "testing/reference_programs.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quoted(std::string_view argument) {
    std::string quoted = "'";
    for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* program = std::getenv("CONTOUR_CLI");
        ASSERT_NE(program, nullptr) << "CONTOUR_CLI must name the contour-gcode executable to test "
                                       "(ctest sets it)";
        program_ = program;
        char folder[] = "/tmp/cli_test.XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        work_ = folder;
        // What the command prints is kept apart, so that the work folder can be made read-only.
        char captures[] = "/tmp/cli_test_out.XXXXXX";
        ASSERT_NE(::mkdtemp(captures), nullptr);
        captures_ = captures;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(work_, fs::perms::owner_all, ignored);
        fs::remove_all(work_, ignored);
        fs::remove_all(captures_, ignored);
    }

    // Runs the command under test with these arguments through the shell; `redirect` is added
    // to the command line as it stands (an input or a different output).
    Outcome Run(const std::vector<std::string>& arguments, const std::string& redirect = "") {
        return RunProgram(program_, arguments, redirect);
    }

    // Runs `program` with these arguments through the shell, after `prefix` (say, "env -u X ").
    Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& redirect = "", const std::string& prefix = "") {
        std::string command = prefix + Quoted(program);
        for (const std::string& argument : arguments) command += " " + Quoted(argument);
        const fs::path out = captures_ / "out";
        const fs::path err = captures_ / "err";
        command += " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()) + " " + redirect;
        const int wait = std::system(command.c_str());
        Outcome outcome{WIFEXITED(wait) ? WEXITSTATUS(wait) : -1, Contents(out), Contents(err)};
        fs::remove(out);
        fs::remove(err);
        return outcome;
    }

    std::string program_;
    fs::path work_;
    fs::path captures_;
};

const std::vector<std::string> kSquare = {"--length", "100", "--width", "60",
                                          "--depth",  "1",   "--tool",  "6"};

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST_F(CommandLineTest, WritesTheReferenceProgramsByteForByte) {
    struct Case {
        std::vector<std::string> arguments;
        const char* program;
    };
    const Case cases[] = {
        {kSquare, kSquareReferenceProgram},
        {With(kSquare, {"--radius", "10"}), kArcReferenceProgram},
        // Typed as the boxes take them: full-width digits, units, an exponent, a blank, "=".
        {{"--length", "１００", "--width=60毫米", "--depth", " 1mm", "--step", "0.5", "--tool",
          "６", "--radius", "1e1"},
         kArcReferenceProgram},
        {{"--tool", "6", "--depth", "1", "--width", "60", "--length", "100"},
         kSquareReferenceProgram},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, c.program) << c.arguments[1];
        EXPECT_EQ(outcome.err, "");
    }
}

// A number text as a person might type it, and the same text in the code page the window
// gives the generator: ASCII or full-width digits, blanks before, a unit after.
struct TypedValue {
    std::string utf8;
    gcode::CodePageText text;
};

TypedValue RandomValue(std::mt19937& random, double low, double high) {
    std::uniform_real_distribution<double> value(low, high);
    std::uniform_int_distribution<int> decimals(0, 3);
    char ascii[32];
    std::snprintf(ascii, sizeof ascii, "%.*f", decimals(random), value(random));
    TypedValue typed;
    const bool fullWidth = random() % 4 == 0;
    if (random() % 5 == 0) typed = {" ", " "};
    for (const char* c = ascii; *c != '\0'; ++c) {
        if (fullWidth && *c >= '0' && *c <= '9') {
            typed.utf8 += {'\xEF', '\xBC', static_cast<char>('\x90' + (*c - '0'))};
            typed.text += {'\xA3', static_cast<char>('\xB0' + (*c - '0'))};
        } else {
            typed.utf8 += *c;
            typed.text += *c;
        }
    }
    if (random() % 4 == 0) {
        typed.utf8 += "毫米";
        typed.text += "\xBA\xC1\xC3\xD7";
    }
    return typed;
}

TEST_F(CommandLineTest, WritesWhatTheGeneratorGivesForRandomParameters) {
    std::mt19937 random(20260101);
    const char* names[] = {"--length", "--width", "--depth", "--step", "--tool", "--radius"};
    int programs = 0;
    for (int round = 0; round < 150; ++round) {
        const TypedValue values[] = {RandomValue(random, 0, 500), RandomValue(random, 0, 300),
                                     RandomValue(random, 0, 20),  RandomValue(random, 0, 3),
                                     RandomValue(random, 0, 12),  RandomValue(random, -2, 30)};
        std::vector<std::string> arguments;
        for (int i = 0; i < 6; ++i) arguments.insert(arguments.end(), {names[i], values[i].utf8});
        const gcode::GenerationOutcome expected =
            gcode::GenerateContourProgram({values[0].text, values[1].text, values[2].text,
                                           values[3].text, values[4].text, values[5].text});
        const Outcome outcome = Run(arguments);
        if (const auto* program = std::get_if<gcode::ContourProgram>(&expected)) {
            ++programs;
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            ASSERT_EQ(outcome.out, program->text) << testing::PrintToString(arguments);
        } else {
            ASSERT_EQ(outcome.status, 4) << testing::PrintToString(arguments);
            ASSERT_EQ(outcome.out, "");
        }
    }
    EXPECT_GT(programs, 100);
}

TEST_F(CommandLineTest, ExitCodesAndMessages) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;  // exactly, or its beginning when it ends in "…"
    };
    const Case cases[] = {
        {{"--width", "60", "--depth", "1"}, 3, "请填全信息！\n"},
        {{"--length", "", "--width", "60", "--depth", "1"}, 3, "请填全信息！\n"},
        {{"--length", "1", "--width", "1", "--depth", "1", "--tool", ""}, 3, "请填全信息！\n"},
        {{"--length", "100", "--width", "60", "--depth", "5000", "--step", "0.1", "--tool", "6",
          "--radius", "10", "--step", "0.4"},
         2,
         "选项 --step 缺少值，或给了不止一次。用法见 --help。\n"},
        {{"--length", "100", "--width", "60", "--depth", "5001", "--step", "0.5"},
         4,
         "下刀次数超过10000，请加大下刀量！\n"},
        {{"--length", "100", "--width", "60", "--depth"},
         2,
         "选项 --depth 缺少值，或给了不止一次。用法见 --help。\n"},
        {{"--lenght", "100"}, 2, "不认识的参数：--lenght。用法见 --help。\n"},
        {{"--length", "100", "part.nc"}, 2, "不认识的参数：part.nc。用法见 --help。\n"},
        {{"--inspect", "a.nc", "--length", "1"},
         2,
         "--inspect 不能与生成程序的选项同用。用法见 --help。\n"},
        {{"--length", "1\xFF"}, 2, "选项 --length 的值不是 UTF-8 文本。用法见 --help。\n"},
        {{"--lenght", "1", "--version"}, 0, ""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << testing::PrintToString(c.arguments);
        EXPECT_EQ(outcome.err, c.err);
        if (c.status != 0) {
            EXPECT_EQ(outcome.out, "");
        }
    }
    EXPECT_EQ(Run({"--version"}).out, "contour-gcode 1.0\n");
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("退出码："), std::string::npos);
    EXPECT_NE(help.out.find("contour-gcode --length 100 --width 60 --depth 1"), std::string::npos);
}

TEST_F(CommandLineTest, WritesTheFileWholeOrKeepsWhatWasThere) {
    const fs::path file = work_ / "零件 1.nc";
    Put(file, "old program");
    const Outcome replaced = Run(With(kSquare, {"-o", file.string()}));
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(replaced.out, "");
    EXPECT_EQ(Contents(file), kSquareReferenceProgram);

    // A refused generation leaves the file as it is.
    EXPECT_EQ(Run({"--width", "1", "--depth", "1", "-o", file.string()}).status, 3);
    EXPECT_EQ(Contents(file), kSquareReferenceProgram);

    const fs::path missing = work_ / "missing" / "part.nc";
    const Outcome intoMissing = Run(With(kSquare, {"-o", missing.string()}));
    EXPECT_EQ(intoMissing.status, 5);
    EXPECT_EQ(intoMissing.err, "保存失败：" + missing.string() + "\n");
    EXPECT_FALSE(fs::exists(missing.parent_path()));

    fs::create_directory(work_ / "folder");
    EXPECT_EQ(Run(With(kSquare, {"-o", (work_ / "folder").string()})).status, 5);
    EXPECT_TRUE(fs::is_directory(work_ / "folder"));

    // A pipe is written to by a shell's redirection, never replaced by a file.
    const fs::path pipe = work_ / "pipe.nc";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_EQ(Run(With(kSquare, {"-o", pipe.string()})).status, 5);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 3);
}

TEST_F(CommandLineTest, AReadOnlyFolderKeepsTheExistingFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const fs::path file = work_ / "part.nc";
    Put(file, "old program");
    fs::permissions(work_, fs::perms::owner_read | fs::perms::owner_exec);
    const Outcome outcome = Run(With(kSquare, {"-o", file.string()}));
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err, "保存失败：" + file.string() + "\n");
    EXPECT_EQ(Contents(file), "old program");
    EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 1);
}

TEST_F(CommandLineTest, AFullStandardOutputFails) {
    const Outcome outcome = Run(kSquare, ">/dev/full");
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err, "保存失败：标准输出\n");
}

TEST_F(CommandLineTest, RunsWithoutADisplayAndWithoutQt) {
    const Outcome outcome = RunProgram(program_, kSquare, "", "env -u DISPLAY -u WAYLAND_DISPLAY ");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, kSquareReferenceProgram);
    const Outcome libraries = RunProgram("ldd", {program_});
    EXPECT_EQ(libraries.status, 0);
    EXPECT_NE(libraries.out.find("libc.so"), std::string::npos);
    EXPECT_EQ(libraries.out.find("Qt"), std::string::npos) << libraries.out;
}

TEST_F(CommandLineTest, WithoutAWindowProgramNoArgumentsIsAUsageError) {
    const fs::path alone = work_ / "contour-gcode";
    fs::copy_file(program_, alone);
    const Outcome missing = RunProgram(alone.string(), {});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("打不开窗口：找不到窗口程序"), std::string::npos) << missing.err;

    // A window program that is there but cannot be run is named, with the reason.
    const fs::path window = work_ / "contour-gcode-window";
    Put(window, "#!/bin/sh\n");
    fs::permissions(window, fs::perms(0644));
    const Outcome refused = RunProgram(alone.string(), {});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "打不开窗口：" + window.string() + "：Permission denied。\n");
}

// A lone argument that is not an option is a file for the window: a stand-in window program
// shows what it was handed. An option-like lone argument stays a usage error.
TEST_F(CommandLineTest, ALoneFileIsHandedToTheWindowProgram) {
    const fs::path alone = work_ / "contour-gcode";
    fs::copy_file(program_, alone);
    const fs::path window = work_ / "contour-gcode-window";
    Put(window, "#!/bin/sh\nprintf '[%s]' \"$@\"\nexit 7\n");
    fs::permissions(window, fs::perms(0755));
    for (const char* file : {"part.nc", "零件 1.ngc", "/tmp/a b/--.tap"}) {
        const Outcome opened = RunProgram(alone.string(), {file});
        EXPECT_EQ(opened.status, 7) << file;  // the window program's own
        EXPECT_EQ(opened.out, std::string("[") + file + "]");
    }
    const Outcome option = RunProgram(alone.string(), {"--lenght"});
    EXPECT_EQ(option.status, 2);
    EXPECT_EQ(option.out, "");
}

// Where the command cannot learn its own folder it must not look for the window program in the
// current one: /proc is hidden under an empty tmpfs, in a mount namespace of the run's own.
TEST_F(CommandLineTest, WithoutItsOwnFolderNoWindowProgramIsRun) {
    if (::geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0) {
        GTEST_SKIP() << "needs root and a mount namespace of its own";
    }
    const std::string withoutProc =
        "unshare -m sh -c 'mount -t tmpfs none /proc && cd \"$0\" && exec \"$@\"' " +
        Quoted(work_.string()) + " ";
    if (RunProgram(program_, {"--version"}, "", withoutProc).status != 0) {
        GTEST_SKIP() << "this build cannot start without /proc (sanitizers)";
    }
    const fs::path window = work_ / "contour-gcode-window";
    Put(window, "#!/bin/sh\necho ran\n");
    fs::permissions(window, fs::perms(0755));
    const Outcome outcome = RunProgram(program_, {}, "", withoutProc);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("打不开窗口：找不到本程序所在的文件夹"), std::string::npos)
        << outcome.err;
}

TEST_F(CommandLineTest, InspectReportsFiguresAndProblems) {
    const fs::path good = work_ / "good.nc";
    Put(good, kSquareReferenceProgram);
    const Outcome clean = Run({"--inspect", good.string()});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out,
              "下刀次数：2\n"
              "最深 Z：-1 mm\n"
              "X 范围：0 至 106 mm\n"
              "Y 范围：0 至 66 mm\n"
              "Z 范围：-1 至 15 mm\n"
              "进给长度：694 mm\n"
              "快移长度：21 mm\n"
              "进给时间：3.47 分钟\n"
              "快移时间：0.6 秒\n"
              "加工时间：3 分 28.8 秒\n"
              "机床：默认（快移 5000 mm/min，加速度 500 mm/s²）\n"
              "刀具表：未给出（刀长、刀径都按 0）\n"
              "问题：无\n");

    const fs::path broken = work_ / "broken.nc";
    Put(broken, "G01 X10 F100\nG02 X30 R5\nM30");
    const Outcome problems = Run({"--inspect", "-"}, "<" + Quoted(broken.string()));
    EXPECT_EQ(problems.status, 1);
    EXPECT_TRUE(problems.out.ends_with("问题：1 个\n第 2 行：圆弧半径 5 到不了终点\n"))
        << problems.out;

    const Outcome missing = Run({"--inspect", (work_ / "none.nc").string()});
    EXPECT_EQ(missing.status, 5);
    EXPECT_EQ(missing.err, "读取失败：" + (work_ / "none.nc").string() + "\n");
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(Run({"--inspect", work_.string()}).status, 5);
}

// --machine times the program for the machine of a LinuxCNC INI file and names it; a file that
// cannot be read, or lacks a figure the time needs, fails like a program that cannot be read;
// without --inspect it is a usage error.
TEST_F(CommandLineTest, InspectTimesForTheMachineOfAnIniFile) {
    const fs::path program = work_ / "line.nc";
    Put(program, "G21 G61.1 G1 X100 F3000\nG0 X0\nM2\n");
    const fs::path ini = work_ / "mill.ini";
    Put(ini,
        "[EMCMOT]\nSERVO_PERIOD = 1000000\n[TRAJ]\nLINEAR_UNITS = inch\n"
        "MAX_LINEAR_VELOCITY = 1\n[AXIS_X]\nMAX_VELOCITY = 1\nMAX_ACCELERATION = 4\n"
        "[AXIS_Y]\nMAX_VELOCITY = 1\nMAX_ACCELERATION = 4\n[AXIS_Z]\nMAX_VELOCITY = 1\n"
        "MAX_ACCELERATION = 4\n");
    const Outcome timed = Run({"--inspect", program.string(), "--machine", ini.string()});
    EXPECT_EQ(timed.status, 0) << timed.err;
    // 25.4 mm/s at 101.6 mm/s²: 0.25 s up, 3.69 s at speed and 0.25 s down, each way.
    EXPECT_TRUE(timed.out.ends_with("快移时间：4.2 秒\n加工时间：8.4 秒\n机床：" + ini.string() +
                                    "\n刀具表：未给出（刀长、刀径都按 0）\n问题：无\n"))
        << timed.out;

    Put(ini, "[TRAJ]\nMAX_LINEAR_VELOCITY = 1\n");
    const Outcome lacking = Run({"--inspect", program.string(), "--machine", ini.string()});
    EXPECT_EQ(lacking.status, 5);
    EXPECT_EQ(lacking.err, ini.string() + "：INI 缺少 [EMCMOT] SERVO_PERIOD\n");
    EXPECT_EQ(lacking.out, "");
    const fs::path none = work_ / "none.ini";
    EXPECT_EQ(Run({"--inspect", program.string(), "--machine", none.string()}).err,
              "读取失败：" + none.string() + "\n");
    const Outcome alone = Run({"--machine", ini.string()});
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(alone.err, "--machine 只能与 --inspect 同用。用法见 --help。\n");
}

// --tool-table gives G43 its lengths and G41/G42 their diameters in the program's units and
// is named among the figures; without it Z is drawn as written and compensation as programmed,
// which a line says. A table with a line it cannot read fails like a file that cannot be read.
TEST_F(CommandLineTest, InspectTakesTheToolTableGiven) {
    const fs::path program = work_ / "part.nc";
    Put(program, "G20\nT2 M6\nG43\nG0 Z1\nG41 D2\nG1 X1 F10\nG1 Y1\nG40\nM30\n");
    const Outcome plain = Run({"--inspect", program.string()});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("Z 范围：0 至 25.4 mm\n"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("刀具表：未给出（刀长、刀径都按 0）\n"
                             "刀具半径补偿按直径 0 画出：第 5 行\n"),
              std::string::npos)
        << plain.out;

    const fs::path table = work_ / "mill.tbl";
    Put(table, "; the mill's tools\nT1 P1 Z0.5 D0.25\nt2 p2 z+2 d0.5 ;end mill\n\n");
    const Outcome tooled = Run({"--inspect", program.string(), "--tool-table", table.string()});
    EXPECT_EQ(tooled.status, 0) << tooled.err;
    // T2 is 2 inches long: Z1 is 25.4 mm above where the tool's tip was, 50.8 below its base.
    EXPECT_NE(tooled.out.find("Z 范围：-50.8 至 25.4 mm\n"), std::string::npos) << tooled.out;
    // 6.35 mm beside X0 to X25.4: the tool centre stops short of Y0 by its radius.
    EXPECT_NE(tooled.out.find("X 范围：0 至 19.05 mm\n"), std::string::npos) << tooled.out;
    EXPECT_NE(tooled.out.find("刀具表：" + table.string() + "\n问题：无\n"), std::string::npos)
        << tooled.out;

    Put(table, "T1 P1 Z0.5\nT2 P2 Z1 R0.1\n");
    const Outcome unreadable = Run({"--inspect", program.string(), "--tool-table", table.string()});
    EXPECT_EQ(unreadable.status, 5);
    EXPECT_EQ(unreadable.err, table.string() + " 第 2 行：不认识 R0.1\n");
    EXPECT_EQ(unreadable.out, "");
    EXPECT_EQ(Run({"--inspect", program.string(), "--tool-table", (work_ / "no.tbl").string()}).err,
              "读取失败：" + (work_ / "no.tbl").string() + "\n");
    const Outcome alone = Run({"--tool-table", table.string()});
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(alone.err, "--tool-table 只能与 --inspect 同用。用法见 --help。\n");
}

// A program's subroutines come from files in its own folder, then from the folders given with
// --subroutine-path, in their order.
TEST_F(CommandLineTest, InspectFindsSubroutineFilesBesideTheProgramAndOnThePath) {
    fs::create_directories(work_ / "program");
    fs::create_directories(work_ / "library");
    Put(work_ / "program" / "main.ngc", "o<side> call [4]\no<hole> call [2]\nM2\n");
    Put(work_ / "program" / "side.ngc", "o<side> sub\nG0 X#1\no<side> endsub\n");
    Put(work_ / "library" / "hole.ngc", "o<hole> sub\nG0 Y#1\no<hole> endsub\n");
    const std::string main = (work_ / "program" / "main.ngc").string();
    const Outcome alone = Run({"--inspect", main});
    EXPECT_EQ(alone.status, 1);
    EXPECT_TRUE(alone.out.ends_with("第 2 行：找不到子程序 o<hole>\n")) << alone.out;
    const Outcome found =
        Run({"--inspect", main, "--subroutine-path", (work_ / "library").string()});
    EXPECT_EQ(found.status, 0) << found.out;
    EXPECT_NE(found.out.find("Y 范围：0 至 2 mm"), std::string::npos) << found.out;
    EXPECT_EQ(Run({"--length", "1", "--subroutine-path", "x"}).status, 2);
}

// The manual shows the report as the command prints it, line for line.
TEST_F(CommandLineTest, ManualShowsTheReportAsPrinted) {
    const fs::path good = work_ / "good.nc";
    Put(good, kSquareReferenceProgram);
    const Outcome report = Run({"--inspect", good.string()});
    std::string manual = Contents(CONTOUR_MANUAL);
    for (std::size_t at = manual.find("\\-"); at != std::string::npos;
         at = manual.find("\\-", at)) {
        manual.erase(at, 1);  // troff writes a minus as \-
    }
    std::size_t from = 0;
    for (std::size_t end = report.out.find('\n'); end != std::string::npos;
         from = end + 1, end = report.out.find('\n', from)) {
        const std::string line = report.out.substr(from, end - from + 1);
        EXPECT_NE(manual.find("\n" + line), std::string::npos) << line;
    }
}

// A file larger than the memory the command may have: the report says it cannot be read.
TEST_F(CommandLineTest, InspectingMoreThanTheMemoryFailsAsAReadFailure) {
    const std::string limited = "ulimit -v 200000; ";  // KiB
    if (RunProgram(program_, {"--version"}, "", limited).status != 0) {
        GTEST_SKIP() << "this build cannot start under a memory limit (sanitizers)";
    }
    const fs::path huge = work_ / "huge.nc";
    Put(huge, "");
    fs::resize_file(huge, std::uintmax_t{1} << 30);  // sparse: no disk space taken
    const Outcome outcome = RunProgram(program_, {"--inspect", huge.string()}, "", limited);
    EXPECT_EQ(outcome.status, 5);
    EXPECT_EQ(outcome.err, "读取失败：" + huge.string() + "\n");
    EXPECT_EQ(outcome.out, "");
}

}  // namespace
