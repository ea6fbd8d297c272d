// The form's controls as data: every label, box and button with its object name, kind, place,
// first text and the name a screen reader says, in one table that each window builds from and
// that the command line takes its defaults from.
//
// Plain constants, no toolkit. All texts are UTF-8 (a window converts them for its screen; the
// command line reads a first text as it reads a typed value). Places are pixels in the window's
// client area at 96 dots per inch, origin top-left; a window on a scaled screen scales them.
// Labels are not addressed by the program, so they have no Control; the nine controls that are
// have one, and their order is the focus cycle.
//
//   Describe(Control::StepDownBox).firstText -> "0.5"
//   Describe(Control::StepDownBox).name      -> "编辑框下刀"
//   Describe(Control::SaveButton).place      -> {176, 400, 112, 48}
//   kControls[0]                             -> the label "标签长", "长：" at {8, 24, 96, 40}
//   kFocusCycle.back()                       -> Control::SaveButton (Tab from it goes to the first)
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace form {

// The controls the program reads, writes, focuses or presses; in the order of the focus cycle.
// The first six are the parameter boxes in the order of gcode::ContourInput.
enum class Control {
    LengthBox,
    WidthBox,
    DepthBox,
    StepDownBox,
    ToolDiameterBox,
    CornerRadiusBox,
    ProgramBox,      // 编辑框G代码, the generated program, editable
    GenerateButton,  // 按钮1
    SaveButton,      // 按钮2
};

inline constexpr std::size_t kControlCount = 9;

enum class ControlKind {
    Label,         // one line of text centred in its place; never focused; "&" is a plain character
    ParameterBox,  // a one-line edit box, text centred, no length limit, no character filter
    ProgramBox,    // a multi-line edit box, left-aligned, wrapped, vertical scroll bar always
    Button,        // a push button, caption centred
};

struct Rect {
    int x;
    int y;
    int width;
    int height;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct ControlSpec {
    std::string_view name;  // the object name a test or a screen reader finds the control by
    ControlKind kind;
    std::optional<Control> control;  // none for a label
    Rect place;
    std::string_view firstText;  // a button's caption, a label's text, a box's first content
    std::string_view accessibleName;
};

// Every control of the form, by screen row from top to bottom, each row from left to right
// (the G-code box, which spans the rows, last). No two places overlap.
// clang-format off
inline constexpr std::array<ControlSpec, 21> kControls = {{
    {"标签长", ControlKind::Label, {}, {8, 24, 96, 40},
     "长：", "长"},
    {"编辑框长", ControlKind::ParameterBox, Control::LengthBox, {128, 16, 88, 48},
     "", "长（毫米）"},
    {"单位1", ControlKind::Label, {}, {232, 16, 48, 40},
     "mm", "长的单位：毫米"},
    {"标签宽", ControlKind::Label, {}, {8, 88, 96, 40},
     "宽：", "宽"},
    {"编辑框宽", ControlKind::ParameterBox, Control::WidthBox, {128, 80, 88, 48},
     "", "宽（毫米）"},
    {"单位2", ControlKind::Label, {}, {232, 88, 48, 40},
     "mm", "宽的单位：毫米"},
    {"标签高", ControlKind::Label, {}, {8, 152, 96, 40},
     "高：", "高"},
    {"编辑框高", ControlKind::ParameterBox, Control::DepthBox, {128, 144, 88, 48},
     "", "高（毫米）"},
    {"单位3", ControlKind::Label, {}, {232, 152, 48, 40},
     "mm", "高的单位：毫米"},
    {"标签下刀", ControlKind::Label, {}, {8, 216, 104, 40},
     "下刀：", "下刀"},
    {"编辑框下刀", ControlKind::ParameterBox, Control::StepDownBox, {128, 208, 88, 48},
     "0.5", "每次下刀量（毫米）"},
    {"单位4", ControlKind::Label, {}, {232, 216, 48, 40},
     "mm", "下刀的单位：毫米"},
    {"标签刀直径", ControlKind::Label, {}, {8, 280, 104, 40},
     "刀直径：", "刀直径"},
    {"编辑框刀径", ControlKind::ParameterBox, Control::ToolDiameterBox, {128, 272, 88, 48},
     "2", "刀直径（毫米）"},
    {"单位5", ControlKind::Label, {}, {232, 280, 48, 40},
     "mm", "刀直径的单位：毫米"},
    {"标签弧径", ControlKind::Label, {}, {8, 344, 112, 40},
     "弧半径：", "弧半径"},
    {"编辑框弧径", ControlKind::ParameterBox, Control::CornerRadiusBox, {128, 336, 88, 48},
     "0", "弧半径（毫米）"},
    {"单位6", ControlKind::Label, {}, {232, 344, 48, 40},
     "mm", "弧半径的单位：毫米"},
    {"按钮1", ControlKind::Button, Control::GenerateButton, {24, 400, 112, 48},
     "生成G代码", "生成G代码"},
    {"按钮2", ControlKind::Button, Control::SaveButton, {176, 400, 112, 48},
     "生成TXT", "生成TXT"},
    {"编辑框G代码", ControlKind::ProgramBox, Control::ProgramBox, {312, 16, 312, 432},
     "", "G代码"},
}};
// clang-format on

// The row of a control that the program addresses.
constexpr const ControlSpec& Describe(Control control) {
    for (const ControlSpec& row : kControls) {
        if (row.control == control) return row;
    }
    return kControls[0];  // not reached: every Control has its row (checked below)
}

// Tab goes forward along this cycle, Shift+Tab backward; labels are never in it.
inline constexpr std::array<Control, kControlCount> kFocusCycle = {
    Control::LengthBox,   Control::WidthBox,        Control::DepthBox,
    Control::StepDownBox, Control::ToolDiameterBox, Control::CornerRadiusBox,
    Control::ProgramBox,  Control::GenerateButton,  Control::SaveButton,
};

static_assert(
    [] {
        for (const Control control : kFocusCycle) {
            if (Describe(control).control != control) return false;
        }
        return true;
    }(),
    "every addressed control has its row in kControls");

// The room the controls need: the right edge of the G-code box, the bottom edge of it and of the
// buttons. A window's client area is at least this large.
inline constexpr int kClientWidth = 624;
inline constexpr int kClientHeight = 448;

// The window's outer size, frame and title bar included, where the platform lets the program
// choose it (a window manager may draw a frame of its own size instead).
inline constexpr int kOuterWidth = 643;
inline constexpr int kOuterHeight = 488;

// Every control, and both dialogs, use this one font: the Kai face at 21-pixel characters (the
// height of the characters, not of the cell), normal weight, upright, neither underlined nor
// struck out. Where no font answers to the name, a window picks its system's Kai face.
inline constexpr std::string_view kFontFace = "楷体";
inline constexpr int kFontPixelHeight = 21;

}  // namespace form
