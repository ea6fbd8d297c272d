// The controls' table that both windows build from and the command line takes its defaults
// from.
#include "form/controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using form::Control;
using form::ControlKind;

// Checks the rows quoted as examples. A place reads as {x, y, width, height}, so the save button
// covers x 176 to 288 and y 400 to 448.
TEST(ControlsTest, HeaderExamples) {
    EXPECT_EQ(form::Describe(Control::StepDownBox).firstText, "0.5");
    EXPECT_EQ(form::Describe(Control::StepDownBox).name, "编辑框下刀");
    EXPECT_EQ(form::Describe(Control::SaveButton).place, (form::Rect{176, 400, 112, 48}));
    EXPECT_EQ(form::kControls[0].name, "标签长");
    EXPECT_EQ(form::kControls[0].firstText, "长：");
    EXPECT_EQ(form::kControls[0].place, (form::Rect{8, 24, 96, 40}));
    EXPECT_EQ(form::kFocusCycle.back(), Control::SaveButton);
}

// Walks kFocusCycle by index against the table below, so the table's order is the Tab order. A
// control out of place fails at its own row.
TEST(ControlsTest, TheAddressedControlsAreTheBoxesAndButtonsInFocusOrder) {
    const struct {
        Control control;
        const char* name;
        ControlKind kind;
        const char* firstText;
    } expected[] = {
        {Control::LengthBox, "编辑框长", ControlKind::ParameterBox, ""},
        {Control::WidthBox, "编辑框宽", ControlKind::ParameterBox, ""},
        {Control::DepthBox, "编辑框高", ControlKind::ParameterBox, ""},
        {Control::StepDownBox, "编辑框下刀", ControlKind::ParameterBox, "0.5"},
        {Control::ToolDiameterBox, "编辑框刀径", ControlKind::ParameterBox, "2"},
        {Control::CornerRadiusBox, "编辑框弧径", ControlKind::ParameterBox, "0"},
        {Control::ProgramBox, "编辑框G代码", ControlKind::ProgramBox, ""},
        {Control::GenerateButton, "按钮1", ControlKind::Button, "生成G代码"},
        {Control::SaveButton, "按钮2", ControlKind::Button, "生成TXT"},
    };
    // An assertion rather than an expectation, because the loop indexes kFocusCycle by i and a
    // shorter cycle would be read past its end.
    ASSERT_EQ(std::size(expected), form::kFocusCycle.size());
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(form::kFocusCycle[i], expected[i].control);
        const form::ControlSpec& row = form::Describe(expected[i].control);
        EXPECT_EQ(row.name, expected[i].name);
        EXPECT_EQ(row.kind, expected[i].kind);
        EXPECT_EQ(row.firstText, expected[i].firstText);
    }
    int labels = 0;
    for (const form::ControlSpec& row : form::kControls) {
        // A row carries a control exactly when it is not a label, so labels are the only rows the
        // cycle and Describe cannot reach.
        EXPECT_EQ(row.kind == ControlKind::Label, !row.control.has_value()) << row.name;
        labels += row.kind == ControlKind::Label;
    }
    // With the check above, the non-label rows number exactly the cycle's length. For the nine
    // cycle entries, the table holds nine rows plus its labels.
    EXPECT_EQ(labels + form::kFocusCycle.size(), form::kControls.size());
}

TEST(ControlsTest, PlacesFillTheClientAreaWithoutOverlapAndNamesAreUnique) {
    std::set<std::string_view> names;
    int right = 0;
    int bottom = 0;
    for (std::size_t i = 0; i < form::kControls.size(); ++i) {
        const form::ControlSpec& a = form::kControls[i];
        // insert's second member is false when the name is already in the set, which flags a
        // duplicate.
        EXPECT_TRUE(names.insert(a.name).second) << a.name;
        EXPECT_FALSE(a.accessibleName.empty()) << a.name;
        EXPECT_GE(a.place.x, 0);
        EXPECT_GE(a.place.y, 0);
        right = std::max(right, a.place.x + a.place.width);
        bottom = std::max(bottom, a.place.y + a.place.height);
        // Starting j after i compares each pair of rows once.
        for (std::size_t j = i + 1; j < form::kControls.size(); ++j) {
            const form::Rect& b = form::kControls[j].place;
            // Two rectangles are apart when one lies wholly left of, right of, above or below the
            // other. Because the tests use <=, touching edges count as apart: a row at x 8 with
            // width 96 ends at 104, and a row starting at x 104 does not overlap it.
            const bool apart = a.place.x + a.place.width <= b.x || b.x + b.width <= a.place.x ||
                               a.place.y + a.place.height <= b.y || b.y + b.height <= a.place.y;
            EXPECT_TRUE(apart) << a.name << " overlaps " << form::kControls[j].name;
        }
    }
    // The largest right and bottom edges must equal the client size exactly. The controls reach
    // both edges, and none pokes past them.
    EXPECT_EQ(right, form::kClientWidth);
    EXPECT_EQ(bottom, form::kClientHeight);
    // The outer size must be strictly larger than the client size in both directions.
    EXPECT_LT(form::kClientWidth, form::kOuterWidth);
    EXPECT_LT(form::kClientHeight, form::kOuterHeight);
}

}  // namespace
