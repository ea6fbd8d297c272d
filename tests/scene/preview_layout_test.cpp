#include "scene/preview_layout.h"

#include <gtest/gtest.h>

#include "gcode/reader/toolpath.h"
#include "testing/reference_programs.h"

namespace {

scene::ToolpathScene SceneOf(const char* program) {
    return scene::BuildToolpathScene(gcode::ReadToolpath(program).moves, 6.0);
}

// The operator's zoom and pan survive a new reading of a part of the same extent (an edit of a
// feed, a comment) and give way to the fitted view for another part or for nothing at all.
TEST(PreviewLayout, AReadingKeepsTheViewWhileTheBoundsStay) {
    const scene::ViewState zoomed{2, {10, 0}};
    const scene::ToolpathScene square = SceneOf(kSquareReferenceProgram);
    const scene::ToolpathScene squareAgain = SceneOf(kSquareReferenceProgram);
    const scene::ToolpathScene arcs = SceneOf(kArcReferenceProgram);
    const scene::ToolpathScene smaller = SceneOf("G1 X50 Y30 F100\nM30\n");
    const scene::ToolpathScene nothing = SceneOf("M30\n");
    const struct {
        const scene::ToolpathScene* before;
        const scene::ToolpathScene* after;
        bool kept;
    } cases[] = {
        {&square, &squareAgain, true},  // the contract's first example
        {&square, &arcs, true},         // corner arcs within the same extent
        {&square, &smaller, false},     // the contract's second example
        {&square, nullptr, false},      // an empty program
        {nullptr, &square, false},      // the first reading
        {&nothing, &nothing, true},     // a program without moves, edited
        {&nothing, &square, false},
    };
    for (const auto& c : cases) {
        const scene::ViewState view = scene::KeptView(zoomed, c.before, c.after);
        EXPECT_EQ(view.zoom, c.kept ? 2 : 1);
        EXPECT_EQ(view.pan, c.kept ? scene::Vec(10, 0) : scene::Vec());
    }
}

}  // namespace
