// The GDI+ painter on the images it renders into a bitmap: the shared probe table of the
// preview's top view, the header's example, and texts placed by their anchors.
#include "win32/picture_painter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "gcode/reader/toolpath.h"
#include "scene/toolpath_scene.h"
#include "scene/top_view.h"
#include "testing/scene_probes.h"
#include "win32/kai_font.h"

namespace {

// A painted bitmap and the colours of its pixels.
class Rendered {
  public:
    Rendered(const scene::Picture& picture, int width, int height)
        : bitmap_(width, height, PixelFormat32bppARGB) {
        Gdiplus::Graphics graphics(&bitmap_);
        const win32::KaiFont kai(USER_DEFAULT_SCREEN_DPI, 14);
        win32::PaintPicture(graphics, picture,
                            Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(width),
                                           static_cast<Gdiplus::REAL>(height)),
                            *win32::GdiPlusFont(kai));
    }

    std::optional<scene::Colour> At(int x, int y) {
        if (x < 0 || y < 0 || x >= static_cast<int>(bitmap_.GetWidth()) ||
            y >= static_cast<int>(bitmap_.GetHeight())) {
            return std::nullopt;
        }
        Gdiplus::Color colour;
        bitmap_.GetPixel(x, y, &colour);
        return scene::Colour{colour.GetR(), colour.GetG(), colour.GetB(), colour.GetA()};
    }

    // Whether the pixel under `at`, or one next to it, shows about `colour`: antialiased edges
    // blend a little of what lies beside them in.
    bool ShowsAround(scene::Vec at, scene::Colour colour) {
        const int x = static_cast<int>(std::floor(at.x));
        const int y = static_cast<int>(std::floor(at.y));
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const std::optional<scene::Colour> shown = At(x + dx, y + dy);
                if (shown && Near(*shown, colour)) return true;
            }
        }
        return false;
    }

    static bool Near(scene::Colour a, scene::Colour b) {
        constexpr int kTolerance = 40;
        return std::abs(a.red - b.red) <= kTolerance && std::abs(a.green - b.green) <= kTolerance &&
               std::abs(a.blue - b.blue) <= kTolerance;
    }

  private:
    win32::GdiPlusSession session_;
    Gdiplus::Bitmap bitmap_;
};

std::string Name(scene::Colour colour) {
    return std::to_string(colour.red) + " " + std::to_string(colour.green) + " " +
           std::to_string(colour.blue);
}

// Every probe of the table the scene itself is checked against, on the image GDI+ paints.
TEST(GdiPlusPainter, PaintsWhatTheProbesExpect) {
    for (const ScenePoint& probe : SceneProbes()) {
        SCOPED_TRACE(probe.what);
        const scene::ToolpathScene built = scene::BuildToolpathScene(
            gcode::ReadToolpath(probe.program).moves,
            probe.toolDiameter > 0 ? std::optional(probe.toolDiameter) : std::nullopt);
        const scene::Size size{656, 400};
        const scene::ViewTransform view = scene::FitTransform(*built.bounds, size);
        Rendered image(scene::TopViewPicture(built, size, view, std::nullopt), 656, 400);
        const scene::Vec pixel = view.ToPixels(probe.at);
        const scene::Colour expected = ExpectedColour(probe.shows, *built.depths);
        EXPECT_TRUE(image.ShowsAround(pixel, expected))
            << "shows " << Name(image.At(int(pixel.x), int(pixel.y)).value_or(scene::Colour{}))
            << " where " << Name(expected) << " is expected";
        if (probe.shows == Shows::ShallowestCut) {
            EXPECT_FALSE(
                image.ShowsAround(pixel, ExpectedColour(Shows::DeepestCut, *built.depths)));
        }
    }
}

TEST(GdiPlusPainter, ContractExample) {
    const scene::Picture ring{scene::palette::kBackground,
                              {scene::Shape{scene::Circle({50, 50}, 6), std::nullopt,
                                            scene::Pen{scene::palette::kMarker, 2}}},
                              {}};
    Rendered image(ring, 200, 100);
    EXPECT_TRUE(Rendered::Near(*image.At(56, 50), scene::palette::kMarker));
    EXPECT_EQ(*image.At(50, 50), scene::palette::kBackground);
    EXPECT_EQ(*image.At(150, 50), scene::palette::kBackground);
}

// A label lies wholly on the side of its anchor point that the anchor names, over its backing.
TEST(GdiPlusPainter, PlacesTextsByTheirAnchors) {
    struct Case {
        scene::Anchor anchor;
        int left, top, right, bottom;  // where the text may be: the anchor point is (100, 50)
        scene::Vec inside;             // next to the anchor, on the text's side
    };
    for (const Case& c : {Case{scene::Anchor::TopRight, 40, 50, 100, 90, {97, 53}},
                          Case{scene::Anchor::BottomLeft, 100, 10, 160, 50, {103, 47}},
                          Case{scene::Anchor::Centre, 70, 35, 130, 65, {100, 50}}}) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        const scene::Colour ink{200, 0, 0};
        const scene::Colour backing{0, 0, 200};
        Rendered image({scene::palette::kBackground,
                        {},
                        {scene::Label{"X0 Y0", {100, 50}, c.anchor, ink, backing}}},
                       200, 100);
        int inked = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                const scene::Colour shown = *image.At(x, y);
                if (shown == scene::palette::kBackground) continue;
                EXPECT_TRUE(x >= c.left - 4 && x < c.right + 4 && y >= c.top - 2 &&
                            y < c.bottom + 2)
                    << "painted at " << x << ", " << y;
                if (shown.red > shown.blue) ++inked;  // more ink than backing
            }
        }
        EXPECT_GT(inked, 0) << "no text";
        // The backing covers the anchor's neighbourhood on the text's side.
        EXPECT_FALSE(image.ShowsAround(c.inside, scene::palette::kBackground));
    }
}

}  // namespace
