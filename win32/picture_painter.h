// Paints a scene::Picture with GDI+: each shape and label as the picture says, in its order,
// over the picture's background filling `area`, antialiased, pixel centres at half pixels as on
// the other painters. `font` sets the texts; the picture's anchors place them. Decides nothing
// of its own. GDI+ must be started (GdiPlusSession) while anything paints.
//
// Example: a 200 × 100 Gdiplus::Bitmap painted with
//   Picture{palette::kBackground, {Shape{Circle({50, 50}, 6), std::nullopt, Pen{kMarker, 2}}}, {}}
// shows the marker green at (56, 50) and white at (50, 50) and everywhere away from the ring.
#pragma once

#include <windows.h>
// gdiplus.h builds on windows.h.
#include <gdiplus.h>

#include <memory>

#include "scene/picture.h"
#include "win32/kai_font.h"

namespace win32 {

// GDI+ started for as long as it lives.
class GdiPlusSession {
  public:
    GdiPlusSession();
    GdiPlusSession(const GdiPlusSession&) = delete;
    GdiPlusSession& operator=(const GdiPlusSession&) = delete;
    ~GdiPlusSession();

  private:
    ULONG_PTR token_ = 0;
};

// The face of `font` at its size as GDI+ knows it (GDI+ finds a face by its family name, not
// through the font mapper), or GDI+'s sans serif where it has no such family.
std::unique_ptr<Gdiplus::Font> GdiPlusFont(const KaiFont& font);

void PaintPicture(Gdiplus::Graphics& graphics, const scene::Picture& picture,
                  const Gdiplus::RectF& area, const Gdiplus::Font& font);

}  // namespace win32
