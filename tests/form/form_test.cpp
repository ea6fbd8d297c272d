// The form's keys, its default button and the generate road, driven through a scripted window as
// a person drives the window: keys at the focused control, from start-up.
#include "form/form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "form/messages.h"
#include "scripted_window.h"
#include "testing/reference_programs.h"

namespace {

using form::Control;
using form::KeyOutcome;

// Returns a copy of the press with its modifiers replaced. Being constexpr, it can be used inside
// the case tables.
constexpr Press With(Press press, form::Modifiers modifiers) {
    press.modifiers = modifiers;
    return press;
}

std::vector<Press> Repeat(Press press, int times) {
    return std::vector<Press>(times, press);
}

// first is taken by value, so it can be appended to and returned as the concatenation.
std::vector<Press> Then(std::vector<Press> first, const std::vector<Press>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A form from start-up on a scripted window.
struct Session {
    // Each session attaches the window before starting the form, as the file fixtures do.
    Session() {
        window_.Attach(form_);
        form_.Start();
    }

    // The reference parameters: 100 × 60, depth 1, step 0.5, tool 6, square corners.
    void FillReferenceParameters() {
        window_.Box(Control::LengthBox) = "100";
        window_.Box(Control::WidthBox) = "60";
        window_.Box(Control::DepthBox) = "1";
        window_.Box(Control::ToolDiameterBox) = "6";
    }

    // Each key's outcome, "T" taken or "P" passed on.
    std::string TypeAll(const std::vector<Press>& presses) {
        std::string outcomes;
        for (const Press& press : presses) {
            // Every press goes through the window's Type, which reports whether the form took the
            // key.
            outcomes += window_.Type(press) == KeyOutcome::Taken ? 'T' : 'P';
        }
        return outcomes;
    }

    ScriptedWindow window_;
    form::ProgramState state_;
    // Declared after window_ and state_, so both exist when form_ is built from them.
    form::Form form_{window_, state_};
};

// A single message with an empty path, as the form gives for messages that name no file.
std::vector<form::Message> Said(std::string_view text) {
    return {{std::string(text), {}}};
}

// Protected inheritance gives every FormTest the session's window, state and form by name.
class FormTest : public ::testing::Test, protected Session {};

TEST_F(FormTest, StartsWithGenerateAsDefaultAndTheFocusInTheLengthBox) {
    EXPECT_EQ(window_.defaultButton, Control::GenerateButton);
    EXPECT_EQ(form_.DefaultButton(), Control::GenerateButton);
    EXPECT_EQ(window_.focus, Control::LengthBox);
    EXPECT_TRUE(window_.messages.empty());
    EXPECT_EQ(window_.replacements, 0);
}

// Keys from start-up, with an empty form or with the reference parameters typed.
TEST(FormKeysTest, KeysMoveTheFocusPressTheDefaultButtonAndClose) {
    // Designated initializers leave the other modifiers at their defaults.
    const auto shift = form::Modifiers{.shift = true};
    const auto control = form::Modifiers{.control = true};
    const auto alt = form::Modifiers{.alt = true};
    const std::vector<form::Message> none;
    const std::vector<form::Message> missingInput = Said(form::kMissingInputMessage);
    const struct {
        const char* name;
        // When true, the reference parameters are typed into the boxes before any key.
        bool filled;
        // Typed in order, starting from the length box, which holds the focus at start-up.
        std::vector<Press> presses;
        std::string outcomes;
        // The focus after the last key, found by walking kFocusCycle's indexes. From LengthBox at
        // 0, 7 Tabs reach GenerateButton at 7 and 6 reach ProgramBox. Shift+Tab wraps to
        // SaveButton at 8, and 4 Tabs followed by 3 Shift+Tabs end at WidthBox at 1.
        Control focus;
        // The buttons Enter pressed, in the order pressed.
        std::vector<Control> pressed;
        std::vector<form::Message> messages;
        // When true, the box must end holding the square reference program, and save must be the
        // default.
        bool generated;
        bool closed;
    } cases[] = {
        {"Tab moves forward", false, {kTab}, "T", Control::WidthBox, {}, none, false, false},
        {"nine Tabs come round",
         false,
         Repeat(kTab, 9),
         "TTTTTTTTT",
         Control::LengthBox,
         {},
         none,
         false,
         false},
        {"Tab leaves the program box for the generate button",
         false,
         Repeat(kTab, 7),
         "TTTTTTT",
         Control::GenerateButton,
         {},
         none,
         false,
         false},
        {"Shift+Tab from the first box goes to the save button",
         false,
         {kShiftTab},
         "T",
         Control::SaveButton,
         {},
         none,
         false,
         false},
        {"Shift+Tab retraces Tab",
         false,
         Then(Repeat(kTab, 4), Repeat(kShiftTab, 3)),
         "TTTTTTT",
         Control::WidthBox,
         {},
         none,
         false,
         false},
        {"Tab with Ctrl or Alt is the control's",
         false,
         {With(kTab, control), With(kTab, alt), With(kTab, {.shift = true, .control = true})},
         "PPP",
         Control::LengthBox,
         {},
         none,
         false,
         false},
        {"Enter in an empty form reports the missing input",
         false,
         {kEnter},
         "T",
         Control::LengthBox,
         {Control::GenerateButton},
         missingInput,
         false,
         false},
        {"Enter generates, and the next Enter saves",
         true,
         {kEnter, kEnter},
         "TT",
         Control::LengthBox,
         {Control::GenerateButton, Control::SaveButton},
         none,
         true,
         false},
        {"Enter on the focused generate button presses the default save button",
         true,
         Then({kEnter}, Then(Repeat(kTab, 7), {kEnter})),
         "TTTTTTTTT",
         Control::GenerateButton,
         {Control::GenerateButton, Control::SaveButton},
         none,
         true,
         false},
        {"Enter on the focused save button presses the default generate button",
         true,
         {kShiftTab, kEnter},
         "TT",
         Control::SaveButton,
         {Control::GenerateButton},
         none,
         true,
         false},
        {"Enter in the program box is the box's line break",
         true,
         Then(Repeat(kTab, 6), {kEnter}),
         "TTTTTTP",
         Control::ProgramBox,
         {},
         none,
         false,
         false},
        {"Enter with a modifier is the control's",
         false,
         {With(kEnter, shift), With(kEnter, control), With(kEnter, alt)},
         "PPP",
         Control::LengthBox,
         {},
         none,
         false,
         false},
        {"Esc closes from a box",
         false,
         Then(Repeat(kTab, 3), {kEscape}),
         "TTTT",
         Control::StepDownBox,
         {},
         none,
         false,
         true},
        {"Esc closes from the program box",
         false,
         Then(Repeat(kTab, 6), {kEscape}),
         "TTTTTTT",
         Control::ProgramBox,
         {},
         none,
         false,
         true},
        {"Esc closes from a button",
         false,
         {kShiftTab, kEscape},
         "TT",
         Control::SaveButton,
         {},
         none,
         false,
         true},
        {"Esc with a modifier is the control's",
         false,
         {With(kEscape, shift), With(kEscape, control), With(kEscape, alt)},
         "PPP",
         Control::LengthBox,
         {},
         none,
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh session per case, so no focus, text or default role carries over between cases.
        Session session;
        if (c.filled) session.FillReferenceParameters();
        const std::string outcomes = session.TypeAll(c.presses);
        const ScriptedWindow& window = session.window_;
        EXPECT_EQ(outcomes, c.outcomes);
        EXPECT_EQ(window.focus, c.focus);
        EXPECT_EQ(window.pressed, c.pressed);
        EXPECT_EQ(window.messages, c.messages);
        EXPECT_EQ(window.Text(Control::ProgramBox), c.generated ? kSquareReferenceProgram : "");
        EXPECT_EQ(window.closed, c.closed);
        // The save, where Enter started one, found no answer: one cancelled question.
        EXPECT_EQ(window.unansweredQuestions,
                  std::count(c.pressed.begin(), c.pressed.end(), Control::SaveButton));
        EXPECT_EQ(window.defaultButton,
                  c.generated ? Control::SaveButton : Control::GenerateButton);
    }
}

// Generates twice from the same boxes, checking that each run replaces the box and counting the
// replacements.
TEST_F(FormTest, GenerateReplacesTheProgramBoxEachTime) {
    FillReferenceParameters();
    form_.Generate();
    EXPECT_EQ(window_.Box(Control::ProgramBox), kSquareReferenceProgram);
    EXPECT_EQ(window_.replacements, 1);
    EXPECT_EQ(window_.defaultButton, Control::SaveButton);
    EXPECT_TRUE(window_.messages.empty());
    // Another generation replaces the box again.
    window_.Box(Control::CornerRadiusBox) = "10";
    form_.Generate();
    EXPECT_EQ(window_.Box(Control::ProgramBox), kArcReferenceProgram);
    EXPECT_EQ(window_.replacements, 2);
}

TEST(FormMessagesTest, ReadAsTheirHeaderSays) {
    EXPECT_EQ(form::kMissingInputMessage, "请填全信息！");
    EXPECT_EQ(form::TooManyPassesMessage(), "下刀次数超过10000，请加大下刀量！");
}

// Empties each parameter box in turn, after refilling every box, so exactly one is empty per case.
// An empty radius box generates the square program, just as a radius of 0 does.
TEST_F(FormTest, AnEmptyParameterBoxOtherThanTheRadiusIsMissingInput) {
    const struct {
        Control box;
        bool missing;
    } cases[] = {
        {Control::LengthBox, true},       {Control::WidthBox, true},
        {Control::DepthBox, true},        {Control::StepDownBox, true},
        {Control::ToolDiameterBox, true}, {Control::CornerRadiusBox, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(form::Describe(c.box).name);
        // Cleared so a refused generate shows as an empty box and leaves generate as the default.
        window_.Box(Control::ProgramBox).clear();
        window_.messages.clear();
        FillReferenceParameters();
        // The step and radius boxes are reset to their start-up texts, because an earlier case may
        // have emptied them.
        window_.Box(Control::StepDownBox) = "0.5";
        window_.Box(Control::CornerRadiusBox) = "0";
        window_.Box(c.box).clear();
        form_.Generate();
        EXPECT_EQ(window_.messages,
                  c.missing ? Said(form::kMissingInputMessage) : std::vector<form::Message>{});
        EXPECT_EQ(window_.Box(Control::ProgramBox), c.missing ? "" : kSquareReferenceProgram);
        EXPECT_EQ(window_.defaultButton, c.missing ? Control::GenerateButton : Control::SaveButton);
    }
}

// With depth 1, a step of 1e-9 is refused with TooManyPassesMessage's text. The earlier program
// stays, and the replacement count remains 1.
TEST_F(FormTest, TooManyPassesIsRefusedAndTheBoxKept) {
    FillReferenceParameters();
    form_.Generate();
    window_.Box(Control::StepDownBox) = "1e-9";
    form_.Generate();
    EXPECT_EQ(window_.messages, Said("下刀次数超过10000，请加大下刀量！"));
    EXPECT_EQ(window_.Box(Control::ProgramBox), kSquareReferenceProgram);
    EXPECT_EQ(window_.replacements, 1);
    EXPECT_EQ(window_.defaultButton, Control::SaveButton);
}

// Only a handler moves the default role, and only the program box's emptiness counts.
TEST_F(FormTest, TheDefaultButtonFollowsTheProgramBoxWhenAHandlerRuns) {
    FillReferenceParameters();
    // Enter presses the default generate button, which moves the default role to save.
    EXPECT_EQ(TypeAll({kEnter}), "T");
    ASSERT_EQ(window_.defaultButton, Control::SaveButton);

    // Emptied by hand: Enter still saves, which finds nothing and hands Enter back to generate.
    window_.Box(Control::ProgramBox).clear();
    EXPECT_EQ(window_.defaultButton, Control::SaveButton);
    // Tab moves the focus to the width box, and Enter there presses the default save button.
    EXPECT_EQ(TypeAll({kTab, kEnter}), "TT");
    EXPECT_EQ(window_.pressed, (std::vector{Control::GenerateButton, Control::SaveButton}));
    EXPECT_EQ(window_.messages, Said(form::kNoProgramMessage));
    EXPECT_TRUE(window_.questions.empty());
    EXPECT_EQ(window_.defaultButton, Control::GenerateButton);

    // A blank or a line break typed before a failed input check stays, and counts as a program.
    for (const char* typed : {" ", "\r\n"}) {
        window_.messages.clear();
        window_.Box(Control::ProgramBox) = typed;
        // An empty length box makes Generate fail its input check before it touches the program
        // box.
        window_.Box(Control::LengthBox).clear();
        form_.Generate();
        EXPECT_EQ(window_.messages, Said(form::kMissingInputMessage));
        EXPECT_EQ(window_.Box(Control::ProgramBox), typed);
        EXPECT_EQ(window_.defaultButton, Control::SaveButton);
        form_.Save();  // cancelled: the box still holds text, so save stays the default
        EXPECT_EQ(window_.defaultButton, Control::SaveButton);
    }
}

}  // namespace
