/*
 * Draws a scene::Picture with GDI+. PaintPicture fills the area with the background, turns on
 * anti-aliasing, paints every shape in order, then every label on top in one centred, unwrapped
 * typographic string format. Shapes become GraphicsPaths whose arc angles are converted from
 * radians to degrees. Filled shapes are filled even-odd and outlined on the same path;
 * outline-only shapes are stroked in chunks of at most scene::kSegmentsPerStroke segments.
 * GdiPlusSession keeps GDI+ started for its lifetime, and GdiPlusFont makes the label font from a
 * KaiFont, falling back to the generic sans-serif family.
 */
#include "win32/picture_painter.h"

#include <algorithm>
#include <memory>
#include <numbers>
#include <span>
#include <string>

#include "winapi/wide_text.h"

namespace win32 {

namespace {

Gdiplus::Color ToColor(scene::Colour colour) {
    return Gdiplus::Color(colour.alpha, colour.red, colour.green, colour.blue);
}

Gdiplus::PointF ToPoint(scene::Vec point) {
    return {static_cast<Gdiplus::REAL>(point.x), static_cast<Gdiplus::REAL>(point.y)};
}

// The picture's angles, like GDI+'s, turn clockwise on the screen: only the unit differs.
void AddPath(Gdiplus::GraphicsPath& out, std::span<const scene::Segment> segments) {
    // Radians to degrees: an arc starting at π/2 with sweep -π/2 becomes 90 and -90 degrees.
    constexpr double kDegrees = 180 / std::numbers::pi;
    bool first = true;
    scene::Vec at;
    for (const scene::Segment& segment : segments) {
        // GDI+ joins consecutive parts of one figure with a line. So a segment that does not start
        // where the last one ended begins a new figure and leaves the gap open; the first segment
        // never starts one.
        if (!first && !(segment.from == at)) out.StartFigure();
        first = false;
        if (segment.arc) {
            const scene::Arc& arc = *segment.arc;
            // AddArc takes the circle's bounding square: centre (10, 10) and radius 5 give a
            // square at (5, 5), 10 wide and 10 high.
            out.AddArc(static_cast<Gdiplus::REAL>(arc.centre.x - arc.radius),
                       static_cast<Gdiplus::REAL>(arc.centre.y - arc.radius),
                       static_cast<Gdiplus::REAL>(2 * arc.radius),
                       static_cast<Gdiplus::REAL>(2 * arc.radius),
                       static_cast<Gdiplus::REAL>(arc.startAngle * kDegrees),
                       static_cast<Gdiplus::REAL>(arc.sweep * kDegrees));
        } else {
            out.AddLine(ToPoint(segment.from), ToPoint(segment.to));
        }
        at = segment.to;
    }
}

std::unique_ptr<Gdiplus::Pen> PenOf(const scene::Pen& of) {
    auto pen =
        std::make_unique<Gdiplus::Pen>(ToColor(of.colour), static_cast<Gdiplus::REAL>(of.width));
    pen->SetLineCap(Gdiplus::LineCapRound, Gdiplus::LineCapRound, Gdiplus::DashCapRound);
    pen->SetLineJoin(Gdiplus::LineJoinRound);
    if (of.dashed) pen->SetDashStyle(Gdiplus::DashStyleDash);
    return pen;
}

// The text's box, placed so that its anchor point lies at `at`.
Gdiplus::RectF PlacedText(const scene::Label& label, Gdiplus::SizeF size) {
    const scene::Vec topLeft = scene::TextTopLeft(label, size.Width, size.Height);
    return {static_cast<Gdiplus::REAL>(topLeft.x), static_cast<Gdiplus::REAL>(topLeft.y),
            size.Width, size.Height};
}

void PaintShape(Gdiplus::Graphics& graphics, const scene::Shape& shape) {
    const std::span<const scene::Segment> segments = shape.path.segments;
    if (shape.fill) {
        Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);  // even-odd
        AddPath(path, segments);
        const Gdiplus::SolidBrush brush(ToColor(*shape.fill));
        graphics.FillPath(&brush, &path);
        // The outline is drawn after the fill, on the same path, so the fill does not cover it.
        if (shape.pen) graphics.DrawPath(PenOf(*shape.pen).get(), &path);
        return;
    }
    if (!shape.pen) return;
    const std::unique_ptr<Gdiplus::Pen> pen = PenOf(*shape.pen);
    // Outlines are stroked in chunks. With a limit of 10, 25 segments become paths of 10, 10 and
    // 5, and each chunk's first segment starts a fresh figure.
    for (std::size_t begin = 0; begin < segments.size(); begin += scene::kSegmentsPerStroke) {
        Gdiplus::GraphicsPath path;
        AddPath(path, segments.subspan(
                          begin, std::min(scene::kSegmentsPerStroke, segments.size() - begin)));
        graphics.DrawPath(pen.get(), &path);
    }
}

void PaintLabel(Gdiplus::Graphics& graphics, const scene::Label& label, const Gdiplus::Font& font,
                const Gdiplus::StringFormat& format) {
    const std::wstring text = winapi::Utf8ToWideReplacing(label.text);
    const int length = static_cast<int>(text.size());
    Gdiplus::RectF measured;
    graphics.MeasureString(text.c_str(), length, &font, Gdiplus::PointF(0, 0), &format, &measured);
    // Only the measured width is used; the height is the font's line spacing on this graphics.
    const Gdiplus::RectF box = PlacedText(label, {measured.Width, font.GetHeight(&graphics)});
    if (label.backing) {
        const Gdiplus::SolidBrush backing(ToColor(*label.backing));
        // The backing reaches 3 pixels past the text on each side and 1 above and below. A box at
        // (20, 40), 50 by 16, gets a rectangle at (17, 39), 56 by 18.
        graphics.FillRectangle(&backing, box.X - 3, box.Y - 1, box.Width + 6, box.Height + 2);
    }
    const Gdiplus::SolidBrush brush(ToColor(label.colour));
    graphics.DrawString(text.c_str(), length, &font, box, &format, &brush);
}

}  // namespace

std::unique_ptr<Gdiplus::Font> GdiPlusFont(const KaiFont& font) {
    const auto size = static_cast<Gdiplus::REAL>(font.PixelHeight());
    auto found = std::make_unique<Gdiplus::Font>(font.Face().c_str(), size,
                                                 Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    // When GDI+ cannot make the face, the font is left with a failed status. In that case the
    // generic sans-serif family is used at the same pixel size.
    if (found->GetLastStatus() == Gdiplus::Ok) return found;
    return std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(), size,
                                           Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
}

GdiPlusSession::GdiPlusSession() {
    const Gdiplus::GdiplusStartupInput input;
    // The token written here is the one the destructor passes to GdiplusShutdown.
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
}

GdiPlusSession::~GdiPlusSession() {
    Gdiplus::GdiplusShutdown(token_);
}

void PaintPicture(Gdiplus::Graphics& graphics, const scene::Picture& picture,
                  const Gdiplus::RectF& area, const Gdiplus::Font& font) {
    const Gdiplus::SolidBrush background(ToColor(picture.background));
    graphics.FillRectangle(&background, area);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    for (const scene::Shape& shape : picture.shapes) PaintShape(graphics, shape);
    // Typographic: the measured box is the text's own, without GDI+'s padding.
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    // One line, never dropped for want of height (GDI+ drops a line its box cannot hold whole).
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip);
    // Labels come after every shape, so no shape covers them.
    for (const scene::Label& label : picture.labels) PaintLabel(graphics, label, font, format);
}

}  // namespace win32
