#include "app/toolpath_views.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

namespace app {

namespace {

constexpr double kMargin = 16;  // pixels around the fitted drawing
constexpr double kWheelStep = 1.25;
constexpr double kMinZoom = 0.01;
// A thousand times the fitted view shows micrometres and keeps pixel coordinates small enough
// for the raster engine.
constexpr double kMaxZoom = 1000;

const QColor kBackground(Qt::white);
const QColor kPartFill(236, 230, 214);
const QColor kPartEdge(150, 140, 120);
const QColor kRapid(120, 120, 120);
const QColor kMarker(20, 130, 60);
const QColor kProfile(60, 60, 60);
const QColor kGuide(190, 190, 190);

QPen CosmeticPen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour, width, style, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(true);  // pixels wide at any zoom
    return pen;
}

// Closed intervals: a layer of no width (a vertical line) still overlaps what it crosses.
bool Overlaps(const QRectF& a, const QRectF& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

// A filled arrow head of fixed pixel size at `tip`, pointing along the unit vector `along`.
void DrawArrowHead(QPainter& painter, QPointF tip, QPointF along) {
    constexpr double kLength = 12;
    constexpr double kHalfWidth = 5;
    const QPointF across(-along.y(), along.x());
    const QPointF base = tip - along * kLength;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMarker);
    painter.drawPolygon(QPolygonF({tip, base + across * kHalfWidth, base - across * kHalfWidth}));
}

// Screen points reduced to at most four per pixel column (the first, the lowest, the highest
// and the last, in the order they come), which draws the same picture as all of them.
QPolygonF ColumnEnvelope(const QPolygonF& points) {
    QPolygonF envelope;
    qsizetype begin = 0;
    while (begin < points.size()) {
        const int column = static_cast<int>(std::floor(points[begin].x()));
        qsizetype end = begin;
        qsizetype low = begin;
        qsizetype high = begin;
        while (end < points.size() && static_cast<int>(std::floor(points[end].x())) == column) {
            if (points[end].y() < points[low].y()) low = end;
            if (points[end].y() > points[high].y()) high = end;
            ++end;
        }
        for (const qsizetype index : {begin, std::min(low, high), std::max(low, high), end - 1}) {
            if (envelope.isEmpty() || envelope.back() != points[index]) envelope << points[index];
        }
        begin = end;
    }
    return envelope;
}

}  // namespace

ToolpathTopView::ToolpathTopView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("俯视图"));
    setAccessibleName(QStringLiteral("刀路俯视图"));
    setMinimumSize(240, 180);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ToolpathTopView::Show(SharedDrawing drawing, const QString& hint) {
    const bool sameBounds = drawing && drawing_ && drawing->bounds == drawing_->bounds;
    drawing_ = std::move(drawing);
    hint_ = hint;
    if (!sameBounds) Fit();
    update();
}

void ToolpathTopView::Fit() {
    zoom_ = 1;
    pan_ = {};
    update();
}

QTransform ToolpathTopView::ModelToView() const {
    if (!drawing_ || !drawing_->bounds) return {};
    const QRectF bounds = *drawing_->bounds;
    const double roomX = std::max(width() - 2 * kMargin, 1.0);
    const double roomY = std::max(height() - 2 * kMargin, 1.0);
    // A drawing of no width or no height is fitted by its other side alone.
    double scale = 1;
    if (bounds.width() > 0 && bounds.height() > 0) {
        scale = std::min(roomX / bounds.width(), roomY / bounds.height());
    } else if (bounds.width() > 0) {
        scale = roomX / bounds.width();
    } else if (bounds.height() > 0) {
        scale = roomY / bounds.height();
    }
    const QPointF centre = bounds.center();
    return QTransform::fromTranslate(-centre.x(), -centre.y()) *
           QTransform::fromScale(scale, -scale) *
           QTransform::fromTranslate(width() / 2.0, height() / 2.0) *
           QTransform::fromScale(zoom_, zoom_) * QTransform::fromTranslate(pan_.x(), pan_.y());
}

void ToolpathTopView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (drawing_ && drawing_->bounds) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QTransform toView = ModelToView();
        // Only what shows is drawn: a zoomed-in view skips the outlines outside it.
        const QRectF visible = toView.inverted().mapRect(QRectF(rect()));
        painter.setTransform(toView);
        if (drawing_->part) {
            painter.setPen(CosmeticPen(kPartEdge, 1));
            painter.setBrush(kPartFill);
            painter.drawRect(*drawing_->part);
        }
        painter.setBrush(Qt::NoBrush);
        for (const TopViewLayer& layer : drawing_->layers) {
            if (!Overlaps(layer.bounds, visible)) continue;
            painter.setPen(layer.rapid
                               ? CosmeticPen(kRapid, 1, Qt::DashLine)
                               : CosmeticPen(DepthColour(layer.depth, *drawing_->depths), 2));
            painter.drawPath(layer.path);
        }
        painter.resetTransform();
        if (drawing_->start) {
            painter.setPen(CosmeticPen(kMarker, 2));
            painter.drawEllipse(toView.map(*drawing_->start), 6.0, 6.0);
        }
        if (drawing_->arrow) {
            const QPointF at = toView.map(drawing_->arrow->at);
            const QPointF ahead = toView.map(drawing_->arrow->at + drawing_->arrow->direction) - at;
            const double length = std::hypot(ahead.x(), ahead.y());
            if (length > 0) DrawArrowHead(painter, at + ahead / length * 6, ahead / length);
        }
    }
    if (!hint_.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, hint_);
    }
}

void ToolpathTopView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    const double zoom = std::clamp(zoom_ * std::pow(kWheelStep, steps), kMinZoom, kMaxZoom);
    // The point under the cursor stays under it.
    const QPointF cursor = event->position();
    pan_ = cursor - (cursor - pan_) * (zoom / zoom_);
    zoom_ = zoom;
    update();
    event->accept();
}

void ToolpathTopView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragFrom_ = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void ToolpathTopView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) return;
    pan_ += event->position() - *dragFrom_;
    dragFrom_ = event->position();
    update();
}

void ToolpathTopView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragFrom_.reset();
    unsetCursor();
}

void ToolpathTopView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Fit();
}

ToolpathSideView::ToolpathSideView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("侧视图"));
    setAccessibleName(QStringLiteral("沿刀路的深度"));
    setMinimumHeight(110);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ToolpathSideView::Show(SharedDrawing drawing) {
    drawing_ = std::move(drawing);
    update();
}

void ToolpathSideView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (!drawing_ || drawing_->profile.size() < 2) return;
    const QPolygonF& profile = drawing_->profile;
    // The cuts fill the height, from the deepest to the top of the stock, with a quarter more
    // above for the approach; retracts higher than that run off the top.
    double top = 0;
    double bottom = 0;
    if (drawing_->depths) {
        bottom = drawing_->depths->deepest;
        top = std::max(drawing_->depths->shallowest, 0.0);
    } else {
        const auto [low, high] = std::minmax_element(
            profile.begin(), profile.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
        bottom = low->y();
        top = high->y();
    }
    if (top <= bottom) top = bottom + 1;
    const double ceiling = top + (top - bottom) / 4;
    const double length = profile.back().x();

    // Depth labels on the left, the profile in the rest.
    const QString topLabel = QStringLiteral("Z%1").arg(Millimetres(top));
    const QString bottomLabel = QStringLiteral("Z%1").arg(Millimetres(bottom));
    const QFontMetrics metrics = painter.fontMetrics();
    const double left =
        8 + std::max(metrics.horizontalAdvance(topLabel), metrics.horizontalAdvance(bottomLabel));
    const QRectF area(left + 8, 8, std::max(width() - left - 16, 1.0), std::max(height() - 16, 1));
    const auto toView = [&](QPointF point) {
        const double x = length > 0 ? point.x() / length : 0.5;
        // Clamped: a retract far above stays a line to the top edge.
        const double y = std::clamp((ceiling - point.y()) / (ceiling - bottom), -0.02, 1.02);
        return QPointF(area.left() + x * area.width(), area.top() + y * area.height());
    };

    painter.setPen(kProfile);
    const auto label = [&](double z, const QString& text) {
        const double y = toView({0, z}).y();
        painter.drawText(QRectF(4, y - 8, left, 16), Qt::AlignRight | Qt::AlignVCenter, text);
    };
    label(top, topLabel);
    label(bottom, bottomLabel);
    if (bottom < 0 && top >= 0) {  // the top of the stock
        painter.setPen(CosmeticPen(kGuide, 1, Qt::DashLine));
        const double y = toView({0, 0}).y();
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }

    QPolygonF points(profile.size());
    std::transform(profile.begin(), profile.end(), points.begin(), toView);
    // One-pixel lines without antialiasing take the raster engine's fast path, and a profile
    // drawn per pixel column gains nothing from smoothing.
    painter.setPen(QPen(kProfile, 1));
    painter.drawPolyline(ColumnEnvelope(points));
}

DepthLegend::DepthLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("深度图例"));
    setAccessibleName(QStringLiteral("深度颜色"));
}

void DepthLegend::Show(SharedDrawing drawing) {
    drawing_ = std::move(drawing);
    update();
}

QSize DepthLegend::sizeHint() const {
    return {160, fontMetrics().height() * 4};
}

void DepthLegend::paintEvent(QPaintEvent*) {
    if (!drawing_ || !drawing_->depths) return;
    const DepthRange range = *drawing_->depths;
    QPainter painter(this);
    const int line = fontMetrics().height();
    const QRectF bar(0, line, 18, height() - 2 * line);
    // The colours run through hues, so a few stops follow them closely enough.
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
    constexpr int kStops = 8;
    for (int i = 0; i <= kStops; ++i) {
        const double t = static_cast<double>(i) / kStops;
        gradient.setColorAt(
            t, DepthColour(range.shallowest + t * (range.deepest - range.shallowest), range));
    }
    painter.fillRect(bar, gradient);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(0, 0, width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("切削深度"));
    const double textLeft = bar.right() + 8;
    if (range.shallowest != range.deepest) {
        painter.drawText(QRectF(textLeft, bar.top(), width() - textLeft, line),
                         Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Z%1  最浅").arg(Millimetres(range.shallowest)));
    }
    painter.drawText(QRectF(textLeft, bar.bottom() - line, width() - textLeft, line),
                     Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("Z%1  最深").arg(Millimetres(range.deepest)));
}

}  // namespace app
