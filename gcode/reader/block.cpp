/*
 * Looks up each G and M word of a line in one constant table and fills a Block with the codes, one
 * per modal group, and with the values of the other letters, stopping at the first problem. kCodes
 * is the only source of codes. Two compile-time arrays index it by letter and by tenths of the
 * code number, so a lookup is one range check and one array read. ReadBlock walks the words in
 * order, so the first offending word is the one named. It only ever adds bits to block.letters and
 * block.groups, so the Block passed in must start with both masks at zero, as a fresh Block does.
 */
#include "gcode/reader/block.h"

#include <cmath>
#include <string>

namespace gcode {

namespace {

using enum ModalGroup;
using C = Code;

// Shared by the four G5 entries, so G5, G5.1, G5.2 and G5.3 all report the same text.
constexpr const char* kSpline = "不支持：样条曲线 G5";
// Shared by the G17.1, G18.1 and G19.1 entries.
constexpr const char* kLathe = "不支持：车床代码";

// Every G and M code this reader knows, once: its modal group, what it does, and for the codes
// the controller takes but this reader does not, what to say.
constexpr CodeEntry kCodes[] = {
    {'G', 0, Motion, C::Rapid},
    {'G', 10, Motion, C::Feed},
    {'G', 20, Motion, C::Clockwise},
    {'G', 30, Motion, C::CounterClockwise},
    {'G', 40, Other, C::Dwell},
    {'G', 50, Motion, C::Unsupported, 0, kSpline},
    {'G', 51, Motion, C::Unsupported, 0, kSpline},
    {'G', 52, Motion, C::Unsupported, 0, kSpline},
    {'G', 53, Motion, C::Unsupported, 0, kSpline},
    {'G', 70, LatheDiameter, C::LatheDiameterMode},
    {'G', 80, LatheDiameter, C::LatheDiameterMode},
    {'G', 100, Other, C::SetOffsets},
    {'G', 170, Plane, C::PlaneXY},
    {'G', 180, Plane, C::PlaneZX},
    {'G', 190, Plane, C::PlaneYZ},
    {'G', 171, Plane, C::Unsupported, 0, kLathe},
    {'G', 181, Plane, C::Unsupported, 0, kLathe},
    {'G', 191, Plane, C::Unsupported, 0, kLathe},
    {'G', 200, Units, C::Inches},
    {'G', 210, Units, C::Millimetres},
    {'G', 280, Other, C::Home},
    {'G', 281, Other, C::StoreHome},
    {'G', 300, Other, C::Home2},
    {'G', 301, Other, C::StoreHome2},
    {'G', 330, Motion, C::Thread},
    {'G', 331, Motion, C::RigidTap},
    {'G', 382, Motion, C::Probe},
    {'G', 383, Motion, C::ProbeMayMiss},
    {'G', 384, Motion, C::Probe},
    {'G', 385, Motion, C::ProbeMayMiss},
    {'G', 400, CutterRadius, C::CutterRadiusOff},
    {'G', 410, CutterRadius, C::CutterRadiusLeft},
    {'G', 411, CutterRadius, C::CutterRadiusLeft, 1},
    {'G', 420, CutterRadius, C::CutterRadiusRight},
    {'G', 421, CutterRadius, C::CutterRadiusRight, 1},
    {'G', 430, ToolLength, C::ToolLengthFromTable},
    {'G', 431, ToolLength, C::ToolLengthGiven},
    {'G', 432, ToolLength, C::Unsupported, 0, "不支持：附加刀长补偿 G43.2"},
    {'G', 490, ToolLength, C::ToolLengthOff},
    {'G', 520, Other, C::Unsupported, 0, "不支持：局部坐标偏移 G52"},
    {'G', 530, Other, C::Machine},
    {'G', 540, CoordinateSystem, C::CoordinateSystem, 0},
    {'G', 550, CoordinateSystem, C::CoordinateSystem, 1},
    {'G', 560, CoordinateSystem, C::CoordinateSystem, 2},
    {'G', 570, CoordinateSystem, C::CoordinateSystem, 3},
    {'G', 580, CoordinateSystem, C::CoordinateSystem, 4},
    {'G', 590, CoordinateSystem, C::CoordinateSystem, 5},
    {'G', 591, CoordinateSystem, C::CoordinateSystem, 6},
    {'G', 592, CoordinateSystem, C::CoordinateSystem, 7},
    {'G', 593, CoordinateSystem, C::CoordinateSystem, 8},
    {'G', 610, PathControl, C::ExactPath},
    {'G', 611, PathControl, C::ExactStop},
    {'G', 640, PathControl, C::Blend},
    {'G', 650, Other, C::Unsupported, 0, "不支持：Fanuc 宏调用 G65，这里要用 o<名> call"},
    {'G', 730, Motion, C::ChipBreakDrill},
    {'G', 760, Motion, C::Unsupported, 0, "不支持：螺纹切削循环 G76"},
    {'G', 800, Motion, C::CycleOff},
    {'G', 810, Motion, C::Drill},
    {'G', 820, Motion, C::DrillDwell},
    {'G', 830, Motion, C::PeckDrill},
    {'G', 840, Motion, C::Tap},
    {'G', 850, Motion, C::Bore},
    {'G', 860, Motion, C::BoreSpindleStop},
    {'G', 870, Motion, C::BackBore},
    {'G', 880, Motion, C::BoreManual},
    {'G', 890, Motion, C::BoreDwell},
    {'G', 900, Distance, C::Absolute},
    {'G', 910, Distance, C::Incremental},
    {'G', 901, ArcDistance, C::ArcAbsolute},
    {'G', 911, ArcDistance, C::ArcIncremental},
    {'G', 920, Other, C::AxisOffsets},
    {'G', 921, Other, C::ResetAxisOffsets},
    {'G', 922, Other, C::SuspendAxisOffsets},
    {'G', 923, Other, C::RestoreAxisOffsets},
    {'G', 930, FeedMode, C::InverseTime},
    {'G', 940, FeedMode, C::UnitsPerMinute},
    {'G', 950, FeedMode, C::UnitsPerRevolution},
    {'G', 960, SpindleSpeedMode, C::Unsupported, 0, "不支持：恒线速 G96"},
    {'G', 970, SpindleSpeedMode, C::SpindleRpm},
    {'G', 980, CycleReturn, C::ReturnToStart},
    {'G', 990, CycleReturn, C::ReturnToR},
    {'M', 0, Stop, C::Pause},
    {'M', 10, Stop, C::Pause},
    {'M', 20, Stop, C::End},
    {'M', 30, Spindle, C::SpindleClockwise},
    {'M', 40, Spindle, C::SpindleCounterClockwise},
    {'M', 50, Spindle, C::SpindleStop},
    {'M', 60, ToolChange, C::ChangeTool},
    {'M', 70, Coolant, C::CoolantOn},
    {'M', 80, Coolant, C::CoolantOn},
    {'M', 90, Coolant, C::CoolantOff},
    {'M', 190, Spindle, C::Unsupported, 0, "不支持：主轴定向 M19"},
    {'M', 300, Stop, C::End},
    {'M', 480, Override, C::Overrides},
    {'M', 490, Override, C::Overrides},
    {'M', 500, Override, C::Overrides},
    {'M', 510, Override, C::Overrides},
    {'M', 520, Override, C::Overrides},
    {'M', 530, Override, C::Overrides},
    {'M', 600, Stop, C::Pause},
    {'M', 610, ToolChange, C::SetTool},
    {'M', 620, InputOutput, C::DigitalOutput},
    {'M', 630, InputOutput, C::DigitalOutput},
    {'M', 640, InputOutput, C::DigitalOutput},
    {'M', 650, InputOutput, C::DigitalOutput},
    {'M', 660, InputOutput, C::WaitForInput},
    {'M', 670, InputOutput, C::AnalogOutput},
    {'M', 680, InputOutput, C::AnalogOutput},
    {'M', 700, SavedState, C::SaveState},
    {'M', 710, SavedState, C::ForgetState},
    {'M', 720, SavedState, C::RestoreState},
    {'M', 730, SavedState, C::SaveStateForReturn},
    {'M', 980, Other, C::Unsupported, 0, "不支持：子程序 M98/M99"},
    {'M', 990, Other, C::Unsupported, 0, "不支持：子程序 M98/M99"},
};

// Code numbers go up to 99.9: an index into kCodes by tenths, one for G and one for M.
constexpr std::size_t kTenths = 1000;
// Marks a tenth that has no entry. Positions are stored as uint8_t, so kCodes must stay below 255
// entries: a larger position would either equal this mark or be cut short.
constexpr std::uint8_t kNone = 0xFF;
// Built at compile time for one letter, with each entry's tenths slot holding its position in
// kCodes. A second entry with the same letter and tenths would overwrite the first.
constexpr auto IndexCodes(char letter) {
    std::array<std::uint8_t, kTenths> index{};
    index.fill(kNone);
    for (std::size_t i = 0; i < std::size(kCodes); ++i) {
        if (kCodes[i].letter == letter) index[kCodes[i].tenths] = static_cast<std::uint8_t>(i);
    }
    return index;
}
// There is one array per letter, so G1 and M1, both tenths 10, never meet.
constexpr auto kGIndex = IndexCodes('G');
constexpr auto kMIndex = IndexCodes('M');

const CodeEntry* FindCode(const Word& word) {
    int tenths = 0;
    if (word.whole >= 0) {
        if (word.whole >= static_cast<int>(kTenths / 10)) return nullptr;
        tenths = word.whole * 10;
    } else {
        // The test is written as a negated conjunction so that not-a-number, which fails both
        // comparisons, is rejected too.
        if (!(word.value >= 0 && word.value < 100)) return nullptr;
        const double exact = word.value * 10;
        // Adding 0.5 before the cast rounds half up. Since exact is never negative here, this is
        // ordinary rounding.
        tenths = static_cast<int>(exact + 0.5);
        // The controller reads a code to a tenth, within a small tolerance; just below 100 that
        // tenth is 100 itself, beyond the table.
        if (std::fabs(exact - tenths) > 1e-4 || tenths >= static_cast<int>(kTenths)) {
            return nullptr;
        }
    }
    const std::uint8_t at =
        (word.letter == 'G' ? kGIndex : kMIndex)[static_cast<std::size_t>(tenths)];
    return at == kNone ? nullptr : &kCodes[at];
}

// Matches M100 to M199 as whole numbers; these get the custom-M-code message instead of the
// unknown-code one. M100.5 is not whole, so it falls through to unknown.
bool IsUserMCode(double value) {
    return value >= 100 && value < 200 && value == static_cast<int>(value);
}

}  // namespace

// Rebuilds the written form from tenths. For example, 593 gives "G59" then ".3", while 300 gives
// "M30" with no fraction because its tenth digit is zero.
std::string CodeName(const CodeEntry& code) {
    std::string name(1, code.letter);
    name += std::to_string(code.tenths / 10);
    if (code.tenths % 10 != 0) name += "." + std::to_string(code.tenths % 10);
    return name;
}

// Returns the first problem, or nothing once every word is stored. On a problem, only the words
// before the failing one have been stored in the block.
std::optional<LineProblem> ReadBlock(std::span<const Word> words, Block& block) {
    block.words = words;
    int mCodes = 0;
    for (const Word& word : words) {
        if (word.letter == 'G' || word.letter == 'M') {
            const CodeEntry* code = FindCode(word);
            if (code == nullptr) {
                if (word.letter == 'M' && IsUserMCode(word.value)) {
                    return LineProblem{ProblemKind::Unsupported,
                                       "不支持：自定义 M 代码 " + EchoWord(word.text)};
                }
                return LineProblem{ProblemKind::UnknownWord, "不认识的代码 " + EchoWord(word.text)};
            }
            // The entry's own message is sent as is, so every Unsupported entry must carry one.
            if (code->code == Code::Unsupported) {
                return LineProblem{ProblemKind::Unsupported, code->unsupported};
            }
            // For most groups this is the code already standing in the same group; for the spindle
            // pair below it is reassigned.
            const CodeEntry* before = block.In(code->group);
            // G80 beside another motion code gives way to it, as on the controller.
            if (code->group == ModalGroup::Motion && before != nullptr &&
                (code->code == Code::CycleOff || before->code == Code::CycleOff)) {
                // A real motion code wins whichever order the two come in. "G80 G1" replaces G80
                // with G1, "G1 G80" keeps G1, and two G80s pass with no repeat error. This path
                // skips the M count, which is fine because only G codes are in the motion group.
                if (code->code != Code::CycleOff) block.Set(*code);
                continue;
            }
            // The controller counts M70 to M73 in the spindle's group.
            if (code->group == ModalGroup::Spindle || code->group == ModalGroup::SavedState) {
                // Spindle codes and M70 to M73 share one slot for this test, though each is still
                // stored under its own group. So M3 after M70, or M71 after M5, finds the earlier
                // code and is refused below.
                before = block.In(ModalGroup::Spindle) ? block.In(ModalGroup::Spindle)
                                                       : block.In(ModalGroup::SavedState);
            }
            // Codes without a modal group may stand together, unless they are the same.
            if (before != nullptr && (code->group != ModalGroup::Other || before == code)) {
                return LineProblem{ProblemKind::RepeatedWord,
                                   "同一类的代码一行里出现两次：" + EchoWord(word.text)};
            }
            // A different Other code, such as G4 together with G92, reaches this branch instead.
            if (code->group == ModalGroup::Other && before != nullptr) {
                // G4, G10, G28, G53 and G92 in one line: the controller takes two of them only
                // when neither uses the axis words; this reader takes one.
                return LineProblem{
                    ProblemKind::RepeatedWord,
                    "一行里只能有一个 G4/G10/G28/G30/G53/G92：" + EchoWord(word.text)};
            }
            // Only M codes that passed every check above are counted, so the sixth such code
            // fails.
            if (word.letter == 'M' && ++mCodes > 5) {
                return LineProblem{ProblemKind::RepeatedWord, "一行里的 M 代码太多"};
            }
            block.Set(*code);
            continue;
        }
        if (word.letter == 'U' || word.letter == 'V' || word.letter == 'W') {
            // The controller's interpreter, set up without a machine, has no such axes.
            return LineProblem{ProblemKind::Unsupported, "需要机床：U V W 轴"};
        }
        // The shift stays in range only for the letters LetterSlot maps: A to Z, @ and ^.
        const std::uint32_t bit = 1u << LetterSlot(word.letter);
        // The controller takes the last of several @ or ^.
        if ((block.letters & bit) != 0 && word.letter != '@' && word.letter != '^') {
            return LineProblem{ProblemKind::RepeatedWord,
                               std::string("一行里有两个 ") + word.letter};
        }
        block.letters |= bit;
        block.values[LetterSlot(word.letter)] = word.value;
    }
    return std::nullopt;
}

}  // namespace gcode
