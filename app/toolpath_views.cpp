/*
 * Widgets that turn a shared scene into pictures. Each keeps its SharedScene and its own drawing
 * state, builds a scene::Picture sized to the widget when it paints, and hands it to PaintPicture.
 * Setters only store and call update(), so several changes before the next frame cost one paint.
 * Only the top view keeps interaction state: zoom and pan (state_), a pending press (dragFrom_,
 * dragged_) and the hovered point (cursor_). Mouse events update these, and Transform lays state_
 * over the fitted view.
 */
#include "app/toolpath_views.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/picture_painter.h"
#include "scene/preview_layout.h"
#include "scene/side_view.h"
#include "scene/top_view.h"

namespace app {

namespace {

scene::Vec ToVec(QPointF point) {
    return {point.x(), point.y()};
}

// Qt sizes are ints; the scene code measures in doubles.
scene::Size SizeOf(const QWidget& widget) {
    return {static_cast<double>(widget.width()), static_cast<double>(widget.height())};
}

}  // namespace

ToolpathTopView::ToolpathTopView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("俯视图"));
    setAccessibleName(QStringLiteral("刀路俯视图"));
    setMinimumSize(240, 160);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // the cursor's place shows without a button held
}

void ToolpathTopView::setScene(SharedScene scene, const std::string& hint) {
    // KeptView compares the old scene with the new one to decide whether the zoom and pan carry
    // over, so it must run before scene_ is replaced.
    state_ = scene::KeptView(state_, scene_.get(), scene.get());
    scene_ = std::move(scene);
    hint_ = hint;
    update();
}

void ToolpathTopView::Fit() {
    state_ = {};
    update();
}

scene::Size ToolpathTopView::ViewSize() const {
    return SizeOf(*this);
}

scene::ViewTransform ToolpathTopView::Transform() const {
    // With no scene, or a scene without bounds, there is nothing to fit, and the default transform
    // is returned.
    if (!scene_ || !scene_->bounds) return {};
    return scene::Apply(scene::FitTransform(*scene_->bounds, ViewSize()), state_);
}

scene::Picture ToolpathTopView::CurrentPicture() const {
    if (!scene_ || !scene_->bounds) return scene::HintPicture(ViewSize(), hint_);
    scene::Picture picture = scene::TopViewPicture(*scene_, ViewSize(), Transform(), cursor_);
    // Added after the path so that it is drawn over it; the scene's tool diameter is passed so the
    // tool can be drawn at its real width.
    scene::AddHighlight(picture, highlight_, scene_->toolDiameter, Transform());
    return picture;
}

void ToolpathTopView::setHighlight(std::vector<gcode::Move> moves) {
    highlight_ = std::move(moves);
    update();
}

void ToolpathTopView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter, CurrentPicture(), rect());
}

void ToolpathTopView::wheelEvent(QWheelEvent* event) {
    // One notch of a standard wheel reports 120, giving one zoom step; a finer device reporting 60
    // gives half a step.
    const double steps = event->angleDelta().y() / 120.0;
    // A purely horizontal scroll leaves the zoom as it is.
    if (steps == 0) return;
    state_ = scene::ZoomAbout(state_, ToVec(event->position()), steps);
    update();
    event->accept();
}

void ToolpathTopView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragFrom_ = ToVec(event->position());
    dragged_ = false;
    setCursor(Qt::ClosedHandCursor);
}

void ToolpathTopView::mouseMoveEvent(QMouseEvent* event) {
    const scene::Vec at = ToVec(event->position());
    // The pointer must first move kClickSlack pixels from the press before a drag starts; once it
    // has, every move pans, however small.
    if (dragFrom_ && (dragged_ || scene::Length(at - *dragFrom_) >= scene::kClickSlack)) {
        state_ = scene::PannedBy(state_, at - *dragFrom_);
        // The anchor follows the pointer, so each move pans only by the distance since the last
        // one: from (10,10) to (20,10) and then to (25,10) pans by 10 and then by 5.
        dragFrom_ = at;
        dragged_ = true;
    }
    // Tracked even during a drag, and repainted on every move, so the shown coordinates follow the
    // pointer.
    cursor_ = at;
    update();
}

void ToolpathTopView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A click needs a press on this view that never became a drag.
    const bool click = dragFrom_ && !dragged_;
    dragFrom_.reset();
    unsetCursor();
    // In a double-click the first release still emits Clicked; Qt delivers the second press as a
    // double-click, so the second release finds no recorded press.
    if (click) emit Clicked(ToVec(event->position()));
}

void ToolpathTopView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Fit();
}

void ToolpathTopView::leaveEvent(QEvent*) {
    // The pointer has left, so its coordinates stop being drawn.
    cursor_.reset();
    update();
}

ToolpathSideView::ToolpathSideView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("侧视图"));
    setAccessibleName(QStringLiteral("沿刀路的深度"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ToolpathSideView::setScene(SharedScene scene) {
    scene_ = std::move(scene);
    update();
}

void ToolpathSideView::setHighlight(double from, std::vector<gcode::Move> moves) {
    highlightFrom_ = from;
    highlight_ = std::move(moves);
    update();
}

void ToolpathSideView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without a scene only the background is painted.
    PaintPicture(painter,
                 scene_
                     ? scene::SideViewPicture(*scene_, SizeOf(*this), {highlightFrom_, highlight_})
                     : scene::Picture{scene::palette::kBackground, {}, {}},
                 rect());
}

ColourLegend::ColourLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("图例"));
    setAccessibleName(QStringLiteral("颜色图例"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ColourLegend::setScene(SharedScene scene) {
    scene_ = std::move(scene);
    update();
}

void ColourLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter,
                 scene_ ? scene::LegendPicture(*scene_, SizeOf(*this))
                        : scene::Picture{scene::palette::kBackground, {}, {}},
                 rect());
}

}  // namespace app
