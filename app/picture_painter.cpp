/*
 * Converts scene types to Qt types and draws them. PaintPicture fills the area with the
 * background, then draws each shape with its pen or no pen and its fill or no brush. Labels are
 * drawn after every shape, so no shape covers one. Segment lists become QPainterPaths whose
 * subpaths join wherever one segment ends where the next begins.
 */
#include "app/picture_painter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <numbers>
#include <span>

namespace app {

namespace {

QColor ToQColor(scene::Colour colour) {
    return QColor(colour.red, colour.green, colour.blue, colour.alpha);
}

QPointF ToQPoint(scene::Vec point) {
    return {point.x, point.y};
}

QPainterPath ToQPath(std::span<const scene::Segment> segments) {
    // Radians to degrees, because QPainterPath::arcTo takes degrees.
    constexpr double kDegrees = 180 / std::numbers::pi;
    QPainterPath out;
    out.reserve(static_cast<int>(segments.size()) + 1);
    bool first = true;
    QPointF at;
    for (const scene::Segment& segment : segments) {
        const QPointF from = ToQPoint(segment.from);
        // A new subpath starts only at a gap, so connected segments form one stroke with round
        // joins.
        if (first || from != at) out.moveTo(from);
        first = false;
        if (segment.arc) {
            const scene::Arc& arc = *segment.arc;
            // arcTo takes the circle's bounding square: radius 5 about (10, 10) gives the square
            // at (5, 5), 10 by 10.
            const QRectF circle(arc.centre.x - arc.radius, arc.centre.y - arc.radius,
                                2 * arc.radius, 2 * arc.radius);
            // Qt's angles run counter-clockwise on the screen, the picture's clockwise.
            out.arcTo(circle, -arc.startAngle * kDegrees, -arc.sweep * kDegrees);
        } else {
            out.lineTo(ToQPoint(segment.to));
        }
        // The next segment's start is compared with this declared end, not with the path's current
        // point.
        at = ToQPoint(segment.to);
    }
    return out;
}

// The text's box, placed so that its anchor point lies at `at`.
QRectF PlacedText(const QFontMetricsF& metrics, const scene::Label& label, const QString& text) {
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    // The scene decides where the anchor puts the box; Qt supplies only the measured width and
    // height.
    const scene::Vec topLeft = scene::TextTopLeft(label, size.width(), size.height());
    return {QPointF(topLeft.x, topLeft.y), size};
}

}  // namespace

void PaintPicture(QPainter& painter, const scene::Picture& picture, const QRectF& area) {
    painter.fillRect(area, ToQColor(picture.background));
    painter.setRenderHint(QPainter::Antialiasing);
    for (const scene::Shape& shape : picture.shapes) {
        if (shape.pen) {
            QPen pen(ToQColor(shape.pen->colour), shape.pen->width,
                     shape.pen->dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
        } else {
            painter.setPen(Qt::NoPen);
        }
        painter.setBrush(shape.fill ? QBrush(ToQColor(*shape.fill)) : QBrush(Qt::NoBrush));
        const std::span<const scene::Segment> segments = shape.path.segments;
        // A filled shape is drawn as one path, so its fill covers the whole outline.
        if (shape.fill) {
            painter.drawPath(ToQPath(segments));
            continue;
        }
        // Unfilled shapes are stroked in chunks: with 250 segments and a chunk of 100, the calls
        // cover 0-99, 100-199 and 200-249.
        for (std::size_t begin = 0; begin < segments.size(); begin += scene::kSegmentsPerStroke) {
            painter.drawPath(ToQPath(segments.subspan(
                begin, std::min(scene::kSegmentsPerStroke, segments.size() - begin))));
        }
    }
    // Measured once from the painter's current font, which sets every label's size.
    const QFontMetricsF metrics(painter.font());
    for (const scene::Label& label : picture.labels) {
        const QString text = QString::fromStdString(label.text);
        const QRectF box = PlacedText(metrics, label, text);
        if (label.backing) {
            // The backing reaches 3 pixels past the text box on the left and right, and 1 above
            // and below.
            painter.fillRect(box.adjusted(-3, -1, 3, 1), ToQColor(*label.backing));
        }
        painter.setPen(ToQColor(label.colour));
        // TextDontClip lets glyphs wider than the measured box draw in full.
        painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
    }
}

}  // namespace app
