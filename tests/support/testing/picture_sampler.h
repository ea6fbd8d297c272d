// Test support: the colour a faithful painter shows at one pixel of a scene::Picture, worked
// out from the picture's own terms (fills by the even-odd rule, lines as wide as their pens,
// translucent colours over what lies below) without any toolkit. Dashes count as solid lines
// and texts are left out: probes keep away from both.
#pragma once

#include "scene/picture.h"

scene::Colour ColourAt(const scene::Picture& picture, scene::Vec pixel);
