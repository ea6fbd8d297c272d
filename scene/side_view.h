// The side view of a scene as a picture: the depth profile along the path, the cuts filling
// the height from the deepest to the top of the stock with a quarter more above for the
// approach (retracts higher than that run off the top), the top of the stock dashed, the two
// depths written on the left, and under the profile a band of where the time goes: each pixel
// column coloured by the pace of the time spent over it (PaceColour, pace.h), named 速度 where
// there is room. Pure; a profile of any length costs at most four points per pixel column.
//
// For the 100 × 60 program in two passes of 0.5 mm, 600 × 100 pixels: the labels "Z0" and
// "Z-1" on the left, the profile from x 64 to 592 and y 8 (a quarter above Z0) to 80 (Z-1),
// the band from y 84 to 92.
#pragma once

#include "scene/picture.h"
#include "scene/toolpath_scene.h"
#include "scene/view_transform.h"

namespace scene {

Picture SideViewPicture(const ToolpathScene& scene, Size viewport);

// The legend of the top view's colours: the depth scale from the shallowest to the deepest cut,
// then the rapid, the tool's band, the part, the start and the origin.
Picture LegendPicture(const ToolpathScene& scene, Size viewport);

}  // namespace scene
