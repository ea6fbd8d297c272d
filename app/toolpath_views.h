// The three pictures of the toolpath preview as widgets: the top view that the operator zooms
// and pans, the side view of depth along the path, and the legend of the colours. Each paints
// the scene::Picture its scene gives for its size with PaintPicture, and never changes the
// scene it shares with the others.
//
// The top view starts fitted (scene::FitTransform); the wheel zooms about the cursor, a drag
// with the left button pans, a click (a press and release without a drag) is announced by
// Clicked, a double-click fits again, and the cursor's X and Y in mm show in its top-left
// corner while it is over the view. A new scene keeps the zoom and pan while its bounds stay
// the same. The moves set by setHighlight are drawn over the rest (scene::AddHighlight), and
// over the side view's profile.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/picture.h"
#include "scene/toolpath_scene.h"
#include "scene/view_transform.h"

namespace app {

using SharedScene = std::shared_ptr<const scene::ToolpathScene>;

class ToolpathTopView : public QWidget {
    Q_OBJECT

  public:
    explicit ToolpathTopView(QWidget* parent = nullptr);

    // The scene to show, or none; the hint is shown, centred, when there is nothing to draw.
    void setScene(SharedScene scene, const std::string& hint);
    // Back to the fitted view.
    void Fit();
    // From mm to this widget's pixels, as the current zoom and pan place them.
    scene::ViewTransform Transform() const;
    // What a frame paints now.
    scene::Picture CurrentPicture() const;
    // The moves to draw highlighted, the tool at the end of the last; none clears.
    void setHighlight(std::vector<gcode::Move> moves);

  signals:
    // A click at this point of the widget, in pixels.
    void Clicked(scene::Vec pixel);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    scene::Size ViewSize() const;

    SharedScene scene_;
    std::string hint_;
    scene::ViewState state_;
    std::optional<scene::Vec> dragFrom_;
    bool dragged_ = false;
    std::optional<scene::Vec> cursor_;
    std::vector<gcode::Move> highlight_;
};

class ToolpathSideView : public QWidget {
    Q_OBJECT

  public:
    explicit ToolpathSideView(QWidget* parent = nullptr);
    void setScene(SharedScene scene);
    // The moves to draw highlighted, `from` mm along the profile (scene::DistanceBefore); none
    // clears.
    void setHighlight(double from, std::vector<gcode::Move> moves);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SharedScene scene_;
    double highlightFrom_ = 0;
    std::vector<gcode::Move> highlight_;
};

class ColourLegend : public QWidget {
    Q_OBJECT

  public:
    explicit ColourLegend(QWidget* parent = nullptr);
    void setScene(SharedScene scene);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SharedScene scene_;
};

}  // namespace app
