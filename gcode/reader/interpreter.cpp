#include "gcode/reader/interpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <type_traits>

#include "gcode/geometry/arc_geometry.h"
#include "gcode/geometry/polar_coordinates.h"

namespace gcode {

namespace {

using G = ModalGroup;

constexpr double kMillimetresPerInch = 25.4;

// LinuxCNC's arc tolerances, in mm. An R arc may fall short of its end point by the radius
// tolerance; an I J arc may end off its start radius by the spiral tolerance, or by up to 100
// times that while the difference stays within 0.1 % of the radius. In inches the spiral
// tolerance is 0.002·√2 in, not the mm figure converted.
struct ArcTolerance {
    double radius;
    double spiral;
};
constexpr double kSpiralRelativeTolerance = 0.001;
constexpr ArcTolerance kMillimetreArcTolerance{0.00005 * kMillimetresPerInch,
                                               0.02 * std::numbers::sqrt2};
constexpr ArcTolerance kInchArcTolerance{0.00005 * kMillimetresPerInch,
                                         0.002 * std::numbers::sqrt2* kMillimetresPerInch};

// The most turns an arc's P may ask for: more than any helix a program mills, and few enough
// that its drawing stays quick.
constexpr double kMaxTurns = 1000;

// How far G73 backs off and G83 stops short of the last peck: 0.010 in.
constexpr double kPeckClearance = 0.010 * kMillimetresPerInch;

// Where a probing move ends without a contact, as the controller's interpreter runs it on its
// own: the probe reaches its target, which it reports as the place of contact, and stands this
// far back from it towards where it came from.
constexpr double kProbeBackOff = 0.010 * kMillimetresPerInch;

// The letters of the axes, in the controller's order; X Y Z first, then the rotary axes.
constexpr char kAxisLetters[] = {'X', 'Y', 'Z', 'A', 'B', 'C'};

LineProblem Refused(ProblemKind kind, std::string message) {
    return {kind, std::move(message)};
}

LineProblem OutOfRange() {
    return {ProblemKind::BadNumber, "数字超出范围"};
}

bool IsFinite(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

Point Add(const Point& a, const Point& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point Subtract(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point Scale(const Point& a, double factor) {
    return {a.x * factor, a.y * factor, a.z * factor};
}

bool IsCycle(Code code) {
    return code >= Code::ChipBreakDrill && code <= Code::BoreDwell;
}
bool IsArc(Code code) {
    return code == Code::Clockwise || code == Code::CounterClockwise;
}
// The cycles that dwell at the bottom for P, which their first line must give; a tap takes P
// too, but needs none.
bool CycleDwells(Code code) {
    return code == Code::DrillDwell || code == Code::BoreSpindleStop || code == Code::BoreManual ||
           code == Code::BoreDwell;
}
// The cycles that peck by Q, which their first line must give.
bool CyclePecks(Code code) {
    return code == Code::ChipBreakDrill || code == Code::PeckDrill;
}

bool HasPolarWords(const Block& block) {
    return block.HasAnyLetter(LetterMask("@^"));
}

PolarWords PolarWordsOf(const Block& block) {
    PolarWords words;
    if (block.Has('@')) words.distance = block.Value('@');
    if (block.Has('^')) words.angle = block.Value('^');
    return words;
}

std::string Number(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Without std::hypot's care for overflow, which costs a measurable part of reading an arc: a
// point beyond 1e150 mm gives an infinity, which the reader refuses as out of range.
double Distance(PlanePoint a, PlanePoint b) {
    const double d1 = a.first - b.first;
    const double d2 = a.second - b.second;
    return std::sqrt(d1 * d1 + d2 * d2);
}

// What `make` returns, made right where emplace_back puts it: a move made aside and copied in
// is read back before its parts are all written, which stalls the copy.
template <typename Make>
struct InPlace {
    Make make;
    operator std::invoke_result_t<Make&>() { return make(); }
};
template <typename Make>
InPlace(Make) -> InPlace<Make>;

// The letters of a plane's axes and of the centre (or offset) words along them: its first and
// second axis and the one across it, in the order of PlanePoint and Across.
struct PlaneLetters {
    char first;
    char second;
    char across;
    char firstCentre;
    char secondCentre;
    char acrossCentre;
};
constexpr PlaneLetters kPlaneLetters[] = {
    {'X', 'Y', 'Z', 'I', 'J', 'K'},  // XY
    {'Z', 'X', 'Y', 'K', 'I', 'J'},  // ZX
    {'Y', 'Z', 'X', 'J', 'K', 'I'},  // YZ
};
const PlaneLetters& LettersOf(Plane plane) {
    return kPlaneLetters[static_cast<std::size_t>(plane)];
}

bool IsWhole(double value) {
    return value == std::floor(value) && std::fabs(value) < 1e9;
}

}  // namespace

Point Interpreter::Setup::Total() const {
    return Add(Add(coordinateSystems[coordinateSystem], axisOffsets), toolOffset);
}

std::optional<double> Interpreter::ToolLengthOf(int tool, double millimetresPerUnit) const {
    const std::optional<Tool> found = tools_.Find(tool, millimetresPerUnit);
    if (!found) return std::nullopt;
    return found->length;
}

MoveModes Interpreter::Modes() const {
    using Compensation = MoveModes::Compensation;
    const Compensation compensation = !setup_.cutter.On()    ? Compensation::Off
                                      : setup_.cutter.Left() ? Compensation::Left
                                                             : Compensation::Right;
    return {.incremental = modal_.incremental,
            .inches = modal_.millimetresPerUnit != 1,
            .plane = modal_.plane,
            .workOffset = static_cast<std::uint8_t>(setup_.coordinateSystem),
            .compensation = compensation,
            .tool = setup_.toolLoaded};
}

std::optional<LineProblem> Interpreter::Execute(const Block& block, std::size_t line,
                                                std::vector<Move>& moves) {
    // The line runs on the modes themselves; they are put back if it fails. (A copy taken
    // here, long after the last line wrote them, costs less than one right after running.)
    const Modal modesBefore = modal_;
    const std::size_t before = moves.size();
    // Few lines change the setup; those run on a copy of it, so that one that fails leaves it
    // as it was, and the others on the setup itself.
    const bool setupChanges =
        setup_.toolChanged || block.In(G::Other) != nullptr || block.In(G::ToolLength) != nullptr ||
        block.In(G::CoordinateSystem) != nullptr || block.In(G::ToolChange) != nullptr ||
        block.In(G::SavedState) != nullptr || block.Has('T') || setup_.cutter.On() ||
        block.In(G::Units) != nullptr || block.In(G::CutterRadius) != nullptr;
    std::optional<LineProblem> problem;
    if (setupChanges) {
        Setup setup = setup_;
        problem = Run(block, line, modal_, setup, moves);
        if (!problem) setup_ = setup;
    } else {
        problem = Run(block, line, modal_, setup_, moves);
    }
    if (problem) {
        modal_ = modesBefore;
        moves.resize(before);
        return problem;
    }
    if (std::any_of(moves.begin() + static_cast<std::ptrdiff_t>(before), moves.end(),
                    [](const Move& move) { return move.kind != MoveKind::Dwell; })) {
        setup_.toolOffsetOfPlace = setup_.toolOffset;
    }
    if (setup_.cutter.ToolPlace() && !setup_.cutter.Offsets()) {
        setup_.cutter.Leave(std::span<Move>(moves).subspan(before));
    }
    const bool cycle = modal_.motion && IsCycle(*modal_.motion);
    for (Move& move : std::span<Move>(moves).subspan(before)) {
        if (cycle && move.pathMode == PathMode::ExactPath) continue;  // a canned cycle's own
        move.pathMode = modal_.pathMode;
        move.blendTolerance = modal_.blendTolerance;
        move.joinTolerance = modal_.joinTolerance;
    }
    if (block.In(G::CutterRadius) != nullptr && setup_.cutter.On() && !setup_.cutter.Offsets() &&
        std::find(compensationWithoutDiameter_.begin(), compensationWithoutDiameter_.end(), line) ==
            compensationWithoutDiameter_.end()) {
        compensationWithoutDiameter_.push_back(line);
    }
    if (block.Holds(Code::End, G::Stop)) ended_ = true;
    if ((modal_.motion == Code::Probe || modal_.motion == Code::ProbeMayMiss) &&
        moves.size() > before) {
        const Point touched = Scale(moves.back().end, 1 / modal_.millimetresPerUnit);
        probed_ = {touched.x,
                   touched.y,
                   touched.z,
                   modal_.rotary[0],
                   modal_.rotary[1],
                   modal_.rotary[2],
                   0,
                   0,
                   0,
                   0};
    }
    return std::nullopt;
}

Interpreter::LineCodes Interpreter::CodesOf(const Block& block, const Modal& modal) {
    LineCodes codes;
    codes.motionCode = block.In(G::Motion);
    codes.once = block.In(G::Other);
    codes.cutterRadius = block.In(G::CutterRadius);
    codes.axes = block.HasAnyLetter(LetterMask("XYZABC@^"));
    const CodeEntry* once = codes.once;
    codes.onceTakesAxes =
        (once != nullptr && (once->code == Code::SetOffsets || once->code == Code::Home ||
                             once->code == Code::Home2 || once->code == Code::AxisOffsets)) ||
        block.Holds(Code::ToolLengthGiven, G::ToolLength);
    // The motion this block makes, if any: its own code, or the one in force when it has axis
    // words that nothing else takes.
    if (codes.motionCode != nullptr) {
        codes.motion = codes.motionCode->code;
    } else if (codes.axes && !codes.onceTakesAxes) {
        codes.motion = modal.motion;
    }
    return codes;
}

std::optional<LineProblem> Interpreter::Check(const Block& block, const LineCodes& codes,
                                              const Modal& modal, const Setup& setup) const {
    using K = ProblemKind;
    if (auto problem = setup.cutter.RefusedBeforeTurn(block, modal.plane)) return problem;
    const CodeEntry* motionCode = codes.motionCode;
    const CodeEntry* once = codes.once;
    const bool axes = codes.axes;
    const bool onceTakesAxes = codes.onceTakesAxes;
    const std::optional<Code> motion = codes.motion;
    if (motionCode != nullptr && motionCode->code != Code::CycleOff && onceTakesAxes && axes) {
        return Refused(K::RepeatedWord, "移动代码和 " +
                                            CodeName(*(once ? once : block.In(G::ToolLength))) +
                                            " 不能在同一行使用坐标");
    }
    if (HasPolarWords(block)) {
        if (block.Has('X') || block.Has('Y')) {
            return Refused(K::RepeatedWord, "极坐标 @ ^ 不能和 X、Y 一起用");
        }
        if (onceTakesAxes) return Refused(K::MisplacedWord, "极坐标 @ ^ 只能用于移动");
        // The plane in force before this line's G17 to G19.
        if (modal.plane != Plane::XY) {
            return Refused(K::WrongPlane, "极坐标 @ ^ 只能用在 XY 平面 G17");
        }
        if (block.Holds(Code::Machine, G::Other)) {
            return Refused(K::ModeConflict, "G53 不能用极坐标 @ ^");
        }
    }
    if (motionCode != nullptr && motionCode->code == Code::CycleOff && axes && !onceTakesAxes) {
        return Refused(K::MisplacedWord, "G80 不能带坐标");
    }
    if (motionCode == nullptr && axes && !onceTakesAxes &&
        (!modal.motion || *modal.motion == Code::CycleOff)) {
        return Refused(K::NoMotionMode, "坐标前面没有 G00/G01/G02/G03");
    }
    if (block.Holds(Code::Machine, G::Other) &&
        (!motion || (*motion != Code::Rapid && *motion != Code::Feed))) {
        return Refused(K::ModeConflict, "G53 只能和 G0 或 G1 一起用");
    }

    if (auto problem = CheckWordValues(block, codes, modal, setup)) return problem;
    return std::nullopt;
}

// The letters that need a code to use them, and the values of the words that set modes.
std::optional<LineProblem> Interpreter::CheckWordValues(const Block& block, const LineCodes& codes,
                                                        const Modal& modal,
                                                        const Setup& setup) const {
    using K = ProblemKind;
    if (!block.HasAnyLetter(LetterMask("IJKRPQLHDEFST")) &&
        !block.HasAnyGroup(GroupMask({G::ToolChange, G::SavedState, G::Other, G::InputOutput}))) {
        return std::nullopt;
    }
    const CodeEntry* once = codes.once;
    const std::optional<Code> motion = codes.motion;
    const bool arc = motion && IsArc(*motion);
    const bool cycle = motion && IsCycle(*motion);
    const auto onceIs = [&](Code code) { return once != nullptr && once->code == code; };
    const CodeEntry* io = block.In(G::InputOutput);
    const auto ioIs = [&](Code code) { return io != nullptr && io->code == code; };
    const bool thread = motion && (*motion == Code::Thread || *motion == Code::RigidTap);
    if ((block.Has('I') || block.Has('J') || block.Has('K')) && !arc &&
        !(motion && *motion == Code::BackBore) &&
        !(thread && !block.Has('J') && (!block.Has('I') || *motion == Code::RigidTap))) {
        return Refused(K::MisplacedWord, "I J K 只能用于圆弧 G02/G03、背镗 G87 和螺纹 G33 的 K");
    }
    if (thread && block.Has('F')) {
        return Refused(K::MisplacedWord, "螺纹切削 G33/G33.1 不用 F，用 K");
    }
    if (block.Has('R') && !arc && !cycle && !onceIs(Code::SetOffsets)) {
        return Refused(K::MisplacedWord, "R 只能用于圆弧 G02/G03 或固定循环");
    }
    const bool cycleTakesP = motion && (CycleDwells(*motion) || *motion == Code::Tap);
    const bool cycleTakesQ = motion && CyclePecks(*motion);
    if (block.Has('P') && !arc && !cycleTakesP && !onceIs(Code::Dwell) &&
        !onceIs(Code::SetOffsets) && !block.Holds(Code::Blend, G::PathControl) &&
        !block.In(G::Override) && !ioIs(Code::DigitalOutput) && !ioIs(Code::WaitForInput)) {
        return Refused(K::MisplacedWord,
                       "P 用不上：只用于 G4、G10、G64、圆弧圈数、"
                       "G82/G84/G86/G88/G89 的停留、M62–M66");
    }
    if (block.Has('Q') && !cycleTakesQ && !block.Holds(Code::Blend, G::PathControl) &&
        !block.Holds(Code::SetTool, G::ToolChange) && !ioIs(Code::WaitForInput) &&
        !ioIs(Code::AnalogOutput)) {
        return Refused(K::MisplacedWord, "Q 用不上：只用于 G73、G83、G64、M61、M66–M68");
    }
    const CodeEntry* cutterRadius = codes.cutterRadius;
    // G41.1 and G42.1 take L for a lathe tool's orientation.
    if (block.Has('L') && !cycle && !onceIs(Code::SetOffsets) && !ioIs(Code::WaitForInput) &&
        !(cutterRadius != nullptr && cutterRadius->index == 1)) {
        return Refused(K::MisplacedWord, "L 用不上：只用于 G10、固定循环和 M66");
    }
    if (block.Has('H') && !block.Holds(Code::ToolLengthFromTable, G::ToolLength)) {
        return Refused(K::MisplacedWord, "H 只能用于 G43");
    }
    if (block.Has('D') &&
        (cutterRadius == nullptr || cutterRadius->code == Code::CutterRadiusOff)) {
        return Refused(K::MisplacedWord, "D 只能用于 G41/G42");
    }
    if (block.Has('E') && !ioIs(Code::WaitForInput) && !ioIs(Code::AnalogOutput)) {
        return Refused(K::MisplacedWord, "E 用不上：只用于 M66–M68");
    }
    if (auto problem = CheckInputOutput(block)) return problem;

    // The values of the words that set modes: F counts in the units in force before this
    // line's G20/G21, in the feed mode this line gives.
    if (block.Has('F')) {
        const double f = block.Value('F');
        if (f < 0) return Refused(K::BadNumber, "F 不能是负数");
        const CodeEntry* mode = block.In(G::FeedMode);
        const Code feedMode = mode != nullptr ? mode->code : modal.feedMode;
        if (!std::isfinite(feedMode == Code::InverseTime ? f : f * modal.millimetresPerUnit)) {
            return OutOfRange();
        }
    }
    if (block.Has('S') && block.Value('S') < 0) return Refused(K::BadNumber, "S 不能是负数");
    if (block.Has('T')) {
        const double t = block.Value('T');
        if (t < 0 || !IsWhole(t)) return Refused(K::BadNumber, "T 要是刀号：0 或正整数");
        if (!ToolLengthOf(static_cast<int>(t), modal.millimetresPerUnit)) {
            return Refused(K::ToolNotInTable, "刀具表里没有 T" + Number(t));
        }
    }
    if (block.Holds(Code::SetTool, G::ToolChange) &&
        (!block.Has('Q') || block.Value('Q') < 0 || !IsWhole(block.Value('Q')))) {
        return Refused(K::BadNumber, "M61 要用 Q 给出刀号");
    }
    if (block.Holds(Code::RestoreState, G::SavedState)) {
        if (!setup.savedModes) return Refused(K::NoSavedModes, "M72 前面没有用 M70 保存模态");
        if (setup.savedModes->compensationOn != setup.cutter.On()) {
            return Refused(K::Unsupported, "不支持：M72 恢复刀具半径补偿");
        }
    }
    if (onceIs(Code::Dwell)) {
        if (!block.Has('P')) return Refused(K::MissingEndPoint, "G4 缺少停留时间 P");
        if (block.Value('P') < 0) return Refused(K::BadNumber, "G4 的停留时间不能是负数");
    }
    return std::nullopt;
}

// The machine's inputs and outputs, which change nothing the reader draws: the words that name
// them, checked as the controller checks them. A wait for an input ends at once here.
std::optional<LineProblem> Interpreter::CheckInputOutput(const Block& block) {
    using K = ProblemKind;
    const CodeEntry* io = block.In(G::InputOutput);
    if (io == nullptr) return std::nullopt;
    const auto valid = [&](char letter) { return block.Has(letter) && block.Value(letter) >= 0; };
    switch (io->code) {
        case Code::DigitalOutput:
            if (!block.Has('P')) return Refused(K::MissingEndPoint, "M62–M65 要用 P 给出输出号");
            break;
        case Code::AnalogOutput:
            if (!valid('E')) return Refused(K::MissingEndPoint, "M67/M68 要用 E 给出输出号");
            break;
        default: {
            if (block.Has('P') && block.Has('E')) {
                return Refused(K::RepeatedWord, "M66 不能同时给 P（数字输入）和 E（模拟输入）");
            }
            if (!valid('P') && !valid('E')) {
                return Refused(K::MissingEndPoint, "M66 要用 P 或 E 给出输入号");
            }
            const double l = block.ValueOr('L', 0);
            if (l < 0 || !IsWhole(l)) return Refused(K::BadNumber, "M66 的 L 要是 0 或正整数");
            if (l != 0 && block.Has('E')) {
                return Refused(K::ModeConflict, "模拟输入 M66 E 只能立即读取 L0");
            }
            if (l != 0 && block.ValueOr('Q', 0) <= 0) {
                return Refused(K::MissingEndPoint, "M66 等待输入要用 Q 给出超时");
            }
        }
    }
    return std::nullopt;
}

std::optional<LineProblem> Interpreter::Run(const Block& block, std::size_t line, Modal& modal,
                                            Setup& setup, std::vector<Move>& moves) const {
    const LineCodes codes = CodesOf(block, modal);
    if (auto problem = Check(block, codes, modal, setup)) return problem;
    // After a tool change the controller takes the tool's place again from its last move.
    if (setup.toolChanged) {
        modal.at = Add(modal.at, Subtract(setup.toolOffset, setup.toolOffsetOfPlace));
        setup.toolOffsetOfPlace = setup.toolOffset;
        setup.toolChanged = false;
    }
    SetModes(block, line, modal, setup, moves);
    // 13. cutter radius compensation, and what may not change while it is on.
    if (codes.cutterRadius != nullptr) {
        if (auto problem =
                setup.cutter.Turn(block, *codes.cutterRadius, tools_, setup.toolLoaded, modal.plane,
                                  modal.millimetresPerUnit, modal.at, moves)) {
            return problem;
        }
    }
    if (auto problem = setup.cutter.RefusedWhileOn(block, codes.motion, setup.coordinateSystem)) {
        return problem;
    }
    if (auto problem = SetOffsets(block, codes, line, modal, setup, moves)) return problem;
    // 20. motion.
    const CodeEntry* motionCode = codes.motionCode;
    if (motionCode != nullptr) {
        if (!IsCycle(motionCode->code)) modal.cycleStarted = false;
        modal.motion = motionCode->code;
        if (motionCode->code == Code::CycleOff) modal.cycleStarted = false;
    }
    if (codes.motion && (codes.axes || motionCode != nullptr) && !codes.onceTakesAxes &&
        *codes.motion != Code::CycleOff) {
        if (auto problem = Travel(block, line, modal, setup, moves)) return problem;
    }
    return std::nullopt;
}

Interpreter::Modal Interpreter::Restored(const Modal& saved, const Modal& now) {
    Modal restored = saved;
    restored.at = now.at;
    restored.rotary = now.rotary;
    restored.motion = now.motion;
    restored.cycleStarted = false;
    // The controller sets the feed rate again only where its number differs: the same number
    // in other units keeps the rate the machine has.
    const auto number = [](const Modal& modal) {
        return modal.feedMode == Code::InverseTime ? modal.feedRate
                                                   : modal.feedRate / modal.millimetresPerUnit;
    };
    if (number(saved) == number(now)) {
        restored.feedRate = now.feedRate;
    }
    return restored;
}

void Interpreter::EnterCall() {
    callersSavedModes_.push_back(setup_.savedModes);
    setup_.savedModes.reset();
}

std::optional<LineProblem> Interpreter::LeaveCall() {
    std::optional<LineProblem> problem;
    if (setup_.savedModes && setup_.savedModes->restoreOnReturn) {
        if (setup_.savedModes->compensationOn != setup_.cutter.On()) {
            problem = Refused(ProblemKind::Unsupported, "不支持：M73 恢复刀具半径补偿");
        } else {
            modal_ = Restored(setup_.savedModes->modal, modal_);
        }
    }
    if (callersSavedModes_.empty()) {
        setup_.savedModes.reset();
    } else {
        setup_.savedModes = callersSavedModes_.back();
        callersSavedModes_.pop_back();
    }
    return problem;
}

// 1. feed mode, 2. F, 3. S, 4. T, 5. tool change, 7. spindle, 9. saved modes, 10. dwell,
// 11. plane, 12. units, on a line that Check has passed.
void Interpreter::SetModes(const Block& block, std::size_t line, Modal& modal, Setup& setup,
                           std::vector<Move>& moves) {
    if (!block.HasAnyLetter(LetterMask("FST")) &&
        !block.HasAnyGroup(GroupMask({G::FeedMode, G::ToolChange, G::Spindle, G::Coolant,
                                      G::SavedState, G::Other, G::Plane, G::Units}))) {
        return;
    }
    // A feed mode word forgets the rate.
    if (const CodeEntry* mode = block.In(G::FeedMode)) {
        modal.feedMode = mode->code;
        modal.feedRate = 0;
    }
    if (block.Has('F')) {
        const double f = block.Value('F');
        modal.feedRate = modal.feedMode == Code::InverseTime ? f : f * modal.millimetresPerUnit;
    }
    if (block.Has('S')) modal.spindleSpeed = block.Value('S');
    if (block.Has('T')) setup.selectedTool = static_cast<int>(block.Value('T'));
    if (const CodeEntry* change = block.In(G::ToolChange)) {
        setup.toolChanged = true;
        // M61 names the tool in the spindle for its own line only: from the next line on, a G43
        // without H takes the length of the tool the last M6 loaded again, as the controller
        // does. T0 M6 leaves that tool's length in place, as it does too.
        if (change->code == Code::ChangeTool) {
            setup.toolLoaded = setup.selectedTool;
            if (setup.selectedTool != 0) setup.lengthTool = setup.selectedTool;
            modal.spindle = Code::SpindleStop;
        }
    }
    if (const CodeEntry* spindle = block.In(G::Spindle)) modal.spindle = spindle->code;
    // M70 keeps the modes (not where the tool is), M72 brings them back.
    if (const CodeEntry* state = block.In(G::SavedState)) {
        if (state->code == Code::ForgetState) {
            setup.savedModes.reset();
        } else if (state->code == Code::RestoreState) {
            modal = Restored(setup.savedModes->modal, modal);
        } else {
            setup.savedModes =
                SavedModes{.modal = modal,
                           .compensationOn = setup.cutter.On(),
                           .restoreOnReturn = state->code == Code::SaveStateForReturn};
        }
    }
    // Coolant after the modes a line keeps, which are the ones before its M7 to M9.
    if (const CodeEntry* coolant = block.In(G::Coolant)) {
        const bool on = coolant->code == Code::CoolantOn;
        if (!on || coolant->tenths == 70) modal.mist = on;
        if (!on || coolant->tenths == 80) modal.flood = on;
    }
    if (const CodeEntry* once = block.In(G::Other); once != nullptr && once->code == Code::Dwell) {
        Move dwell;
        dwell.kind = MoveKind::Dwell;
        // Where the tool stands, beside the programmed point under cutter compensation.
        dwell.start = dwell.end = setup.cutter.ToolPlace().value_or(modal.at);
        dwell.seconds = block.Value('P');
        dwell.line = static_cast<std::uint32_t>(line);
        moves.push_back(dwell);
    }
    if (const CodeEntry* plane = block.In(G::Plane)) {
        modal.plane = plane->code == Code::PlaneZX   ? Plane::ZX
                      : plane->code == Code::PlaneYZ ? Plane::YZ
                                                     : Plane::XY;
    }
    if (const CodeEntry* units = block.In(G::Units)) {
        const double was = modal.millimetresPerUnit;
        modal.millimetresPerUnit = units->code == Code::Inches ? kMillimetresPerInch : 1.0;
        // The controller keeps a tool length offset as the number it was in the units it was
        // given in: across G20 or G21 that number means another length, and G49 takes it off.
        setup.toolOffset = Scale(setup.toolOffset, modal.millimetresPerUnit / was);
    }
}

// 14. tool length, 15. coordinate system, 17. distance modes, 18. retract mode, 19. offsets
// and homes.
std::optional<LineProblem> Interpreter::SetOffsets(const Block& block, const LineCodes& codes,
                                                   std::size_t line, Modal& modal, Setup& setup,
                                                   std::vector<Move>& moves) const {
    using K = ProblemKind;
    if (!block.HasAnyGroup(GroupMask({G::ToolLength, G::CoordinateSystem, G::Distance,
                                      G::ArcDistance, G::CycleReturn, G::PathControl, G::Other}))) {
        return std::nullopt;
    }
    const double unit = modal.millimetresPerUnit;
    // 14. tool length: the place of the machine stays, so the program's position moves by the
    // change of offset.
    if (const CodeEntry* length = block.In(G::ToolLength)) {
        Point offset;
        if (length->code == Code::ToolLengthFromTable) {
            // Without H, or with H0, the tool in the spindle: the one M61 names on this line, or
            // else the one the last M6 loaded.
            double h =
                block.Holds(Code::SetTool, G::ToolChange) ? block.Value('Q') : setup.lengthTool;
            if (block.Has('H') && block.Value('H') != 0) {
                h = block.Value('H');
                if (h < 0 || !IsWhole(h)) return Refused(K::BadNumber, "H 要是刀号：0 或正整数");
            }
            const auto found = ToolLengthOf(static_cast<int>(h), unit);
            if (!found) return Refused(K::ToolNotInTable, "刀具表里没有 T" + Number(h));
            offset.z = *found;
        } else if (length->code == Code::ToolLengthGiven) {
            offset = {block.ValueOr('X', 0) * unit, block.ValueOr('Y', 0) * unit,
                      block.ValueOr('Z', 0) * unit};
        }
        modal.at = Subtract(modal.at, Subtract(offset, setup.toolOffset));
        setup.toolOffset = offset;
    }
    // 15. coordinate system.
    if (const CodeEntry* system = block.In(G::CoordinateSystem)) {
        const Point was = setup.Total();
        setup.coordinateSystem = system->index;
        modal.at = Subtract(modal.at, Subtract(setup.Total(), was));
    }
    // 17. distance modes, 18. retract mode.
    if (const CodeEntry* distance = block.In(G::Distance)) {
        modal.incremental = distance->code == Code::Incremental;
    }
    if (const CodeEntry* arcDistance = block.In(G::ArcDistance)) {
        modal.arcCentreIncremental = arcDistance->code == Code::ArcIncremental;
    }
    if (const CodeEntry* retract = block.In(G::CycleReturn)) {
        modal.returnToR = retract->code == Code::ReturnToR;
    }
    if (const CodeEntry* path = block.In(G::PathControl)) {
        modal.pathMode = path->code == Code::ExactStop   ? PathMode::ExactStop
                         : path->code == Code::ExactPath ? PathMode::ExactPath
                                                         : PathMode::Blend;
        // The controller takes a P or Q below zero as none, and Q as P when only P is given.
        const bool blend = path->code == Code::Blend;
        const double p = blend ? block.ValueOr('P', -1) : -1;
        const double q = blend ? block.ValueOr('Q', -1) : -1;
        modal.blendTolerance = static_cast<float>(std::max(p, 0.0) * unit);
        modal.joinTolerance = static_cast<float>(std::max(q >= 0 ? q : p, 0.0) * unit);
    }
    // 19. offsets and homes.
    if (const CodeEntry* once = codes.once) {
        const auto given = [&](char letter, double from) {
            return block.Has(letter) ? block.Value(letter) * unit : from;
        };
        switch (once->code) {
            case Code::SetOffsets: {
                const double l = block.ValueOr('L', -1);
                const double p = block.ValueOr('P', -1);
                if (l != 2 && l != 20) {
                    return Refused(K::Unsupported,
                                   "不支持：G10 L" + Number(l) + "（只读 L2、L20）");
                }
                if (!(p >= 0 && p <= 9 && IsWhole(p))) {
                    return Refused(K::BadNumber, "G10 的 P 要是坐标系 0 到 9");
                }
                if (block.Has('R')) return Refused(K::Unsupported, "不支持：坐标系旋转 G10 R");
                const std::size_t system =
                    p == 0 ? setup.coordinateSystem : static_cast<std::size_t>(p) - 1;
                const Point was = setup.Total();
                Point& offset = setup.coordinateSystems[system];
                if (l == 2) {
                    offset = {given('X', offset.x), given('Y', offset.y), given('Z', offset.z)};
                } else {
                    // The offset that makes the current place read as the given coordinates
                    // in that system, with the G92 and tool offsets in force, whether or not
                    // it is the one in use.
                    const Point machine = Add(modal.at, was);
                    const Point others =
                        Subtract(was, setup.coordinateSystems[setup.coordinateSystem]);
                    if (block.Has('X')) offset.x = machine.x - others.x - given('X', 0);
                    if (block.Has('Y')) offset.y = machine.y - others.y - given('Y', 0);
                    if (block.Has('Z')) offset.z = machine.z - others.z - given('Z', 0);
                }
                modal.at = Subtract(modal.at, Subtract(setup.Total(), was));
                break;
            }
            case Code::AxisOffsets: {
                if (!codes.axes) return Refused(K::MissingEndPoint, "G92 缺少坐标");
                const Point was = setup.Total();
                const Point machine = Add(modal.at, was);
                const Point others = Subtract(was, setup.axisOffsets);
                Point& offset = setup.axisOffsets;
                if (block.Has('X')) offset.x = machine.x - others.x - given('X', 0);
                if (block.Has('Y')) offset.y = machine.y - others.y - given('Y', 0);
                if (block.Has('Z')) offset.z = machine.z - others.z - given('Z', 0);
                setup.savedAxisOffsets = offset;
                modal.at = Subtract(modal.at, Subtract(setup.Total(), was));
                break;
            }
            case Code::ResetAxisOffsets:
            case Code::SuspendAxisOffsets:
            case Code::RestoreAxisOffsets: {
                const Point was = setup.Total();
                if (once->code == Code::ResetAxisOffsets) setup.savedAxisOffsets = {};
                setup.axisOffsets =
                    once->code == Code::RestoreAxisOffsets ? setup.savedAxisOffsets : Point{};
                modal.at = Subtract(modal.at, Subtract(setup.Total(), was));
                break;
            }
            case Code::StoreHome:
                setup.home = Add(modal.at, setup.Total());
                setup.homeRotary = modal.rotary;
                break;
            case Code::StoreHome2:
                setup.home2 = Add(modal.at, setup.Total());
                setup.home2Rotary = modal.rotary;
                break;
            case Code::Home:
            case Code::Home2: {
                // Through the point the axis words give, then to the stored place: the axes
                // given, or all six, the rotary ones too, when none is.
                const bool first = once->code == Code::Home;
                Point through = modal.at;
                std::array<double, 3> throughRotary = modal.rotary;
                const auto axis = [&](char letter, double& coordinate, double scale) {
                    if (!block.Has(letter)) return;
                    const double value = block.Value(letter) * scale;
                    coordinate = modal.incremental ? coordinate + value : value;
                };
                axis('X', through.x, unit);
                axis('Y', through.y, unit);
                axis('Z', through.z, unit);
                for (std::size_t i = 0; i < 3; ++i) {
                    axis(kAxisLetters[3 + i], throughRotary[i], 1);  // degrees
                }
                if (!IsFinite(through) ||
                    !std::all_of(throughRotary.begin(), throughRotary.end(),
                                 [](double angle) { return std::isfinite(angle); })) {
                    return OutOfRange();
                }
                const Point stored = Subtract(first ? setup.home : setup.home2, setup.Total());
                const std::array<double, 3>& storedRotary =
                    first ? setup.homeRotary : setup.home2Rotary;
                const bool all = !block.HasAnyLetter(LetterMask("XYZABC"));
                const auto homes = [&](char letter) { return all || block.Has(letter); };
                Point home = through;
                if (homes('X')) home.x = stored.x;
                if (homes('Y')) home.y = stored.y;
                if (homes('Z')) home.z = stored.z;
                std::array<double, 3> homeRotary = throughRotary;
                for (std::size_t i = 0; i < 3; ++i) {
                    if (homes(kAxisLetters[3 + i])) homeRotary[i] = storedRotary[i];
                }
                const std::pair<Point, std::array<double, 3>> stops[] = {{through, throughRotary},
                                                                         {home, homeRotary}};
                for (const auto& [to, rotary] : stops) {
                    Move move;
                    move.kind = MoveKind::Rapid;
                    move.start = modal.at;
                    move.end = to;
                    move.otherAxes = rotary != modal.rotary;
                    move.line = static_cast<std::uint32_t>(line);
                    moves.push_back(move);
                    modal.at = to;
                    modal.rotary = rotary;
                }
                break;
            }
            default:
                break;
        }
    }
    return std::nullopt;
}

std::optional<LineProblem> Interpreter::Travel(const Block& block, std::size_t line, Modal& modal,
                                               Setup& setup, std::vector<Move>& moves) const {
    using K = ProblemKind;
    const Code motion = *modal.motion;
    const double unit = modal.millimetresPerUnit;
    if (IsCycle(motion)) return CannedCycle(block, motion, line, modal, moves);

    const bool machine = block.Holds(Code::Machine, G::Other);
    if (machine && modal.incremental) return Refused(K::ModeConflict, "G53 不能用在增量模式 G91");
    Point end = modal.at;
    const Point offsets = machine ? setup.Total() : Point{};
    const auto axis = [&](char letter, double& coordinate, double offset) {
        if (!block.Has(letter)) return;
        const double value = block.Value(letter) * unit;
        coordinate = machine ? value - offset : modal.incremental ? coordinate + value : value;
    };
    axis('X', end.x, offsets.x);
    axis('Y', end.y, offsets.y);
    axis('Z', end.z, offsets.z);
    if (HasPolarWords(block)) {
        const PolarEnd polar =
            PolarEndPoint({end.x, end.y}, PolarWordsOf(block), modal.incremental, unit);
        if (polar.problem != nullptr) return Refused(K::MissingEndPoint, polar.problem);
        end.x = polar.point.first;
        end.y = polar.point.second;
    }
    // The move's length must be finite too.
    if (!IsFinite(end) || !IsFinite(Subtract(end, modal.at))) return OutOfRange();
    bool otherAxes = false;
    for (std::size_t i = 0; i < 3; ++i) {
        const char letter = kAxisLetters[3 + i];
        if (!block.Has(letter)) continue;
        const double value = block.Value(letter);  // degrees, whatever the units
        const double to = modal.incremental ? modal.rotary[i] + value : value;
        if (!std::isfinite(to)) return OutOfRange();
        otherAxes = otherAxes || to != modal.rotary[i];
        modal.rotary[i] = to;
    }

    if (motion == Code::Thread || motion == Code::RigidTap) {
        return Threading(block, motion, line, end, otherAxes, modal, setup, moves);
    }
    const bool probe = motion == Code::Probe || motion == Code::ProbeMayMiss;
    if (probe) {
        if (setup.cutter.On()) {
            return Refused(K::ModeConflict, "刀具半径补偿 G41/G42 打开时不能探测");
        }
        // A probe that needs a contact cannot find one where it stands.
        if (motion == Code::Probe && end.x == modal.at.x && end.y == modal.at.y &&
            end.z == modal.at.z && !otherAxes) {
            return Refused(K::MissingEndPoint, "探测的终点就是起点");
        }
    }

    // The move's parts, put together at the end: a Move made early and filled in would be
    // cleared first, a measurable part of reading.
    MoveKind kind = MoveKind::Rapid;
    Plane plane = Plane::XY;
    Point arcCentre;
    double startRadius = 0;
    double endRadius = 0;
    double sweep = 0;
    if (motion != Code::Rapid) {
        if (modal.feedMode == Code::InverseTime && !block.Has('F')) {
            return Refused(K::FeedRateNotPositive, "反比时间进给 G93 的每个移动都要给 F");
        }
        if (modal.feedRate <= 0) return Refused(K::FeedRateNotPositive, "还没有进给速度 F");
        if (modal.feedMode == Code::UnitsPerRevolution && modal.spindleSpeed <= 0) {
            return Refused(K::FeedRateNotPositive, "每转进给 G95 需要主轴转速 S");
        }
        kind = MoveKind::Feed;
    }
    if (IsArc(motion)) {
        if (auto problem = setup.cutter.RefusedArc()) return problem;
        const bool clockwise = motion == Code::Clockwise;
        kind = clockwise ? MoveKind::ArcClockwise : MoveKind::ArcCounterClockwise;
        plane = modal.plane;
        // The centre words of the plane, first and second axis, and the one across it.
        const PlaneLetters& letters = LettersOf(modal.plane);
        const char first = letters.firstCentre;
        const char second = letters.secondCentre;
        const char across = letters.acrossCentre;
        const bool hasRadius = block.Has('R');
        const bool hasOffsets = block.Has(first) || block.Has(second);
        if (block.Has(across)) {
            return Refused(K::MisplacedWord, std::string(1, across) + " 不属于这个平面的圆弧");
        }
        if (hasRadius == hasOffsets) {
            return Refused(K::ArcWithoutRadius,
                           hasRadius ? "圆弧不能同时给 R 和圆心 I J K" : "圆弧缺少 R 或圆心 I J K");
        }
        // An R arc needs an end in its plane; an I J K arc without one is a full circle.
        const bool polarEnd = modal.plane == Plane::XY && HasPolarWords(block);
        if (hasRadius && !block.Has(letters.first) && !block.Has(letters.second) && !polarEnd) {
            return Refused(K::MissingEndPoint,
                           std::string("圆弧缺少终点坐标 ") + letters.first + "/" + letters.second);
        }
        const ArcTolerance& tolerance = unit == 1.0 ? kMillimetreArcTolerance : kInchArcTolerance;
        const PlanePoint from = InPlane(modal.at, modal.plane);
        const PlanePoint to = InPlane(end, modal.plane);
        PlanePoint centre;
        if (hasRadius) {
            if (from.first == to.first && from.second == to.second) {
                return Refused(K::ArcUnreachable, "圆弧的起点和终点重合，R 定不了圆心");
            }
            const double r = block.Value('R') * unit;
            const auto found = RadiusArcCentre(from, to, r, clockwise, tolerance.radius);
            if (!found) {
                return Refused(K::ArcUnreachable,
                               "圆弧半径 " + Number(std::fabs(r)) + " 到不了终点");
            }
            centre = *found;
        } else {
            const double i = block.ValueOr(first, 0) * unit;
            const double j = block.ValueOr(second, 0) * unit;
            centre = modal.arcCentreIncremental ? PlanePoint{from.first + i, from.second + j}
                                                : PlanePoint{i, j};
        }
        arcCentre = FromPlane(centre, Across(modal.at, modal.plane), modal.plane);
        startRadius = Distance(from, centre);
        endRadius = Distance(to, centre);
        if (!IsFinite(arcCentre) || !std::isfinite(startRadius) || !std::isfinite(endRadius)) {
            return OutOfRange();
        }
        if (hasOffsets) {
            if (startRadius < tolerance.radius || endRadius < tolerance.radius) {
                return Refused(K::ArcUnreachable, "圆弧半径为零");
            }
            const double difference = std::fabs(startRadius - endRadius);
            const double relative = difference / std::max(startRadius, endRadius);
            if (difference > 100 * tolerance.spiral ||
                (relative > kSpiralRelativeTolerance && difference > tolerance.spiral)) {
                return Refused(K::ArcUnreachable, "圆心到起点和到终点的距离不相等");
            }
        }
        sweep = ArcSweep(from, to, centre, clockwise, unit);
        if (block.Has('P')) {
            const double turns = block.Value('P');
            if (turns < 1 || !IsWhole(turns)) {
                return Refused(K::BadNumber, "圆弧的圈数 P 要是正整数");
            }
            if (turns > kMaxTurns) return Refused(K::Unsupported, "圆弧的圈数 P 太多，最多 1000");
            sweep += 2 * std::numbers::pi * (turns - 1);
        }
    }
    Move& move = moves.emplace_back(InPlace{[&] {
        return Move{.kind = kind,
                    .plane = plane,
                    .otherAxes = otherAxes,
                    .line = static_cast<std::uint32_t>(line),
                    .start = modal.at,
                    .end = end,
                    .centre = arcCentre,
                    .startRadius = startRadius,
                    .endRadius = endRadius,
                    .sweep = sweep,
                    .feedRate = 0,
                    .seconds = 0};
    }});
    if (kind != MoveKind::Rapid) {
        switch (modal.feedMode) {
            case Code::InverseTime:
                move.feedRate = MoveLength(move) * modal.feedRate;
                break;
            case Code::UnitsPerRevolution:
                move.feedRate = modal.feedRate * modal.spindleSpeed;
                break;
            default:
                move.feedRate = modal.feedRate;
        }
        if (!std::isfinite(move.feedRate)) return OutOfRange();
    }
    if (setup.cutter.Offsets()) {
        // The tool goes along the offset path instead of the programmed one.
        const Move programmed = move;
        moves.pop_back();
        if (auto problem = IsArc(programmed) ? setup.cutter.Arc(programmed, moves)
                                             : setup.cutter.Straight(programmed, moves)) {
            return problem;
        }
    }
    if (probe) {
        const Point way = Subtract(modal.at, end);
        const double length = std::sqrt(way.x * way.x + way.y * way.y + way.z * way.z);
        if (length > 0) end = Add(end, Scale(way, kProbeBackOff / length));
    }
    modal.at = end;
    return std::nullopt;
}

// A thread (G33) feeds to its end as the spindle turns, K along the way for each turn; a rigid
// tap (G33.1) feeds there, and with the spindle turned round, back to where it began. The feed
// rate is K times the spindle speed, whatever the feed mode.
std::optional<LineProblem> Interpreter::Threading(const Block& block, Code motion, std::size_t line,
                                                  const Point& end, bool otherAxes, Modal& modal,
                                                  const Setup& setup,
                                                  std::vector<Move>& moves) const {
    using K = ProblemKind;
    // Each line gives its pitch.
    if (!block.Has('K')) return Refused(K::MissingEndPoint, "螺纹切削 G33/G33.1 缺少螺距 K");
    if (modal.spindle == Code::SpindleStop) {
        return Refused(K::SpindleNotTurning, "主轴没有转：螺纹切削要先 M3 或 M4");
    }
    if (setup.cutter.On()) return Refused(K::Unsupported, "不支持：刀具半径补偿下的螺纹切削");
    // The controller runs a pitch of 0 or less, which a machine cannot cut.
    const double pitch = block.Value('K') * modal.millimetresPerUnit;
    if (pitch <= 0) return Refused(K::BadNumber, "螺距 K 要大于 0");
    const double feedRate = pitch * modal.spindleSpeed;
    if (!(feedRate > 0)) return Refused(K::FeedRateNotPositive, "螺纹切削要主轴转速 S");
    if (!std::isfinite(feedRate)) return OutOfRange();
    const auto feed = [&](const Point& from, const Point& to) {
        Move move;
        move.kind = MoveKind::Feed;
        move.otherAxes = otherAxes;
        move.line = static_cast<std::uint32_t>(line);
        move.start = from;
        move.end = to;
        move.feedRate = feedRate;
        moves.push_back(move);
    };
    feed(modal.at, end);
    if (motion == Code::RigidTap) {
        feed(end, modal.at);
    } else {
        modal.at = end;
    }
    return std::nullopt;
}

// A drilling or boring cycle, as the controller expands it, along the axis across the plane (Z
// in G17, Y in G18, X in G19; "height" below is along it): up to the R plane if below it, then
// for each repeat across at the clearance height, down to R, the cycle's own moves, and back up
// to the clearance: R under G99, the height the cycle began at under G98.
std::optional<LineProblem> Interpreter::CannedCycle(const Block& block, Code cycle,
                                                    std::size_t line, Modal& modal,
                                                    std::vector<Move>& moves) const {
    using K = ProblemKind;
    const Plane plane = modal.plane;
    const PlaneLetters& letters = LettersOf(plane);
    // A line that goes on with the cycle of the line before may leave out its words.
    const bool continuing = modal.cycleStarted && modal.cycleCode == cycle;
    const double unit = modal.millimetresPerUnit;
    if (!continuing && !block.Has(letters.across)) {
        return Refused(K::MissingEndPoint, std::string("固定循环缺少 ") + letters.across);
    }
    if (!block.Has('R') && !continuing) {
        return Refused(K::MissingEndPoint, "固定循环缺少 R 平面");
    }
    const bool needsP = CycleDwells(cycle);
    const bool needsQ = CyclePecks(cycle);
    if (needsP && !continuing && !block.Has('P')) {
        return Refused(K::MissingEndPoint, "固定循环缺少停留时间 P");
    }
    if (needsQ && !continuing && !block.Has('Q')) {
        return Refused(K::MissingEndPoint, "固定循环缺少每次进刀深度 Q");
    }
    if (cycle == Code::BackBore && !continuing) {
        for (const char letter :
             {letters.firstCentre, letters.secondCentre, letters.acrossCentre}) {
            if (!block.Has(letter)) {
                return Refused(K::MissingEndPoint, std::string("背镗 G87 缺少 ") + letter);
            }
        }
    }
    // The cycles that stop the spindle and start it again, or tap, need it turning.
    const bool needsSpindle = cycle == Code::BoreSpindleStop || cycle == Code::BackBore ||
                              cycle == Code::BoreManual || cycle == Code::Tap;
    if (needsSpindle && modal.spindle == Code::SpindleStop) {
        return Refused(K::SpindleNotTurning, "主轴没有转：这个固定循环要先 M3 或 M4");
    }
    if (cycle == Code::Tap && modal.spindle != Code::SpindleClockwise) {
        return Refused(K::SpindleNotTurning, "攻丝 G84 要主轴正转 M3");
    }
    const double repeats = block.ValueOr('L', 1);
    if (!IsWhole(repeats) || repeats < 0) return Refused(K::BadNumber, "L 要是正整数");
    if (repeats == 0) return Refused(K::BadNumber, "固定循环不能重复 0 次");
    if (modal.feedRate <= 0) return Refused(K::FeedRateNotPositive, "还没有进给速度 F");
    if (modal.feedMode == Code::InverseTime) {
        return Refused(K::Unsupported, "不支持：反比时间进给 G93 下的固定循环");
    }
    // Outside G17 the controller's tapping feeds along other axes than the hole's and skips
    // the G98 return: the machine would not cut what the program says.
    if (cycle == Code::Tap && plane != Plane::XY) {
        return Refused(K::ControllerFault,
                       "攻丝 G84 只能在 G17 平面：在 G18/G19 里控制器会沿别的轴进给");
    }

    // The height the first cycle since another motion began at, which G98 returns to.
    const double start = modal.cycleStarted ? modal.cycleStart : Across(modal.at, plane);
    double old = start;
    const double rWord = block.Has('R') ? block.Value('R') * unit : modal.cycleR;
    const double zWord =
        block.Has(letters.across) ? block.Value(letters.across) * unit : modal.cycleZ;
    // The hole's place in the plane, x along its first axis and y along its second.
    const PlanePoint here = InPlane(modal.at, plane);
    double x = here.first;
    double y = here.second;
    double dx = 0;
    double dy = 0;
    double r = rWord;
    double bottom = zWord;
    if (modal.incremental) {
        dx = block.ValueOr(letters.first, 0) * unit;
        dy = block.ValueOr(letters.second, 0) * unit;
        r = rWord + old;
        bottom = r + zWord;
    } else {
        if (block.Has(letters.first)) x = block.Value(letters.first) * unit;
        if (block.Has(letters.second)) y = block.Value(letters.second) * unit;
    }
    // Polar words place the hole; under G91 each repeat turns or reaches on from the last.
    const bool polar = HasPolarWords(block);
    const auto polarStep = [&]() -> const char* {
        const PolarEnd end = PolarEndPoint({x, y}, PolarWordsOf(block), modal.incremental, unit);
        x = end.point.first;
        y = end.point.second;
        return end.problem;
    };
    if (polar && !modal.incremental) {
        if (const char* problem = polarStep()) return Refused(K::MissingEndPoint, problem);
    }
    if (r < bottom) {
        return Refused(K::CyclePlaneBelowHole,
                       std::string("固定循环的 R 平面低于孔底 ") + letters.across);
    }
    // G87's offsets in the plane (I J in G17) always go across from the hole; its level (K in
    // G17) counts from the bottom under G91.
    Point offset = modal.cycleOffset;
    if (block.Has(letters.firstCentre)) offset.x = block.Value(letters.firstCentre) * unit;
    if (block.Has(letters.secondCentre)) offset.y = block.Value(letters.secondCentre) * unit;
    if (block.Has(letters.acrossCentre)) offset.z = block.Value(letters.acrossCentre) * unit;
    const double backBoreTop = modal.incremental ? bottom + offset.z : offset.z;
    const double p = block.Has('P') ? block.Value('P') : modal.cycleP;
    const double q = (block.Has('Q') ? block.Value('Q') * unit : modal.cycleQ);
    if (needsQ && q <= 0) return Refused(K::BadNumber, "Q 要大于 0");
    if (p < 0) return Refused(K::BadNumber, "停留时间 P 不能是负数");

    // Each repeat moves across, down to R, and back, and each peck three times more; a back
    // bore makes ten moves.
    const double pecks = needsQ ? std::ceil((r - bottom) / q) : 0;
    if (static_cast<double>(moves.size()) + repeats * (10 + 3 * pecks) >
        static_cast<double>(moveBudget_)) {
        return Refused(K::Unsupported, "固定循环展开的移动太多");
    }
    Point at = modal.at;
    const auto point = [plane](double first, double second, double height) {
        return FromPlane({first, second}, height, plane);
    };
    // The cycle's own moves run in exact path whatever the program's mode, as the controller
    // runs them; a rise to R before them keeps the program's mode.
    PathMode mode = modal.pathMode;
    const auto to = [&](MoveKind kind, Point end) {
        Move move;
        move.kind = kind;
        move.pathMode = mode;
        move.start = at;
        move.end = end;
        move.line = static_cast<std::uint32_t>(line);
        if (kind == MoveKind::Feed) {
            move.feedRate = modal.feedMode == Code::UnitsPerRevolution
                                ? modal.feedRate * modal.spindleSpeed
                                : modal.feedRate;
        }
        moves.push_back(move);
        at = end;
    };
    const auto dwell = [&](double seconds) {
        Move move;
        move.kind = MoveKind::Dwell;
        move.start = move.end = at;
        move.seconds = seconds;
        move.line = static_cast<std::uint32_t>(line);
        moves.push_back(move);
    };
    if (old < r) {
        to(MoveKind::Rapid, point(here.first, here.second, r));
        old = r;
    }
    mode = PathMode::ExactPath;
    const double clear = modal.returnToR ? r : old;
    // The first hole is reached at the tool's height where that is above R (after a cycle
    // under G99 it may be below where the cycles began), or else at the clearance, as the
    // others are. A line that goes on with the cycle rises at the hole only when its R is above
    // where the cycle began.
    double height = Across(at, plane) > r ? Across(at, plane) : clear;
    for (int repeat = static_cast<int>(repeats); repeat > 0; --repeat) {
        if (polar && modal.incremental) {
            if (const char* problem = polarStep()) return Refused(K::MissingEndPoint, problem);
        } else {
            x += dx;
            y += dy;
        }
        to(MoveKind::Rapid, point(x, y, height));
        if (height != r) to(MoveKind::Rapid, point(x, y, r));
        switch (cycle) {
            case Code::ChipBreakDrill:
            case Code::PeckDrill:
                // Counted in the program's units, as the controller counts the pecks.
                for (double depth = (r - q) / unit; depth > bottom / unit; depth -= q / unit) {
                    to(MoveKind::Feed, point(x, y, depth * unit));
                    if (cycle == Code::PeckDrill) to(MoveKind::Rapid, point(x, y, r));
                    to(MoveKind::Rapid, point(x, y, depth * unit + kPeckClearance));
                }
                to(MoveKind::Feed, point(x, y, bottom));
                to(MoveKind::Rapid, point(x, y, clear));
                break;
            case Code::Drill:
                to(MoveKind::Feed, point(x, y, bottom));
                to(MoveKind::Rapid, point(x, y, clear));
                break;
            case Code::DrillDwell:
            case Code::BoreSpindleStop:
                to(MoveKind::Feed, point(x, y, bottom));
                dwell(p);
                to(MoveKind::Rapid, point(x, y, clear));
                break;
            case Code::Tap:
                to(MoveKind::Feed, point(x, y, bottom));
                dwell(p);
                to(MoveKind::Feed, point(x, y, clear));
                break;
            case Code::Bore:
                to(MoveKind::Feed, point(x, y, bottom));
                to(MoveKind::Feed, point(x, y, r));
                to(MoveKind::Rapid, point(x, y, clear));
                break;
            case Code::BoreDwell:
                to(MoveKind::Feed, point(x, y, bottom));
                dwell(p);
                to(MoveKind::Feed, point(x, y, clear));
                break;
            case Code::BoreManual:
                // The program stops with the tool at the bottom and the operator takes it out
                // by hand; the controller goes on as if it were at the clearance height.
                to(MoveKind::Feed, point(x, y, bottom));
                dwell(p);
                at = point(x, y, clear);
                break;
            case Code::BackBore:
                // With the spindle stopped and oriented, down through the hole off its axis,
                // back onto it, up the back bore at the feed rate and down again, and out the
                // same way.
                to(MoveKind::Rapid, point(x + offset.x, y + offset.y, r));
                to(MoveKind::Rapid, point(x + offset.x, y + offset.y, bottom));
                to(MoveKind::Rapid, point(x, y, bottom));
                to(MoveKind::Feed, point(x, y, backBoreTop));
                to(MoveKind::Feed, point(x, y, bottom));
                to(MoveKind::Rapid, point(x + offset.x, y + offset.y, bottom));
                to(MoveKind::Rapid, point(x + offset.x, y + offset.y, clear));
                to(MoveKind::Rapid, point(x, y, clear));
                break;
            default:
                break;
        }
        height = clear;
        if (!IsFinite(at)) return OutOfRange();
    }
    modal.at = at;
    modal.cycleStarted = true;
    modal.cycleCode = cycle;
    modal.cycleStart = start;
    modal.cycleR = rWord;
    modal.cycleZ = zWord;
    modal.cycleP = p;
    modal.cycleQ = q;
    modal.cycleOffset = offset;
    return std::nullopt;
}

}  // namespace gcode
