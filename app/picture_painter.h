// Paints a scene::Picture with a QPainter: each shape and label as the picture says, in its
// order, over the picture's background filling `area`. The painter's font sets the texts; the
// picture's anchors place them. Decides nothing of its own.
#pragma once

#include <QPainter>
#include <QRectF>

#include "scene/picture.h"

namespace app {

void PaintPicture(QPainter& painter, const scene::Picture& picture, const QRectF& area);

}  // namespace app
