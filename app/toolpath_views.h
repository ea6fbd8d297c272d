// The three pictures of the toolpath preview: the top view that the operator zooms and pans,
// the side view of depth along the path, and the legend of depth colours. Each paints a
// ToolpathDrawing it shares with the others and never changes it.
//
// The top view fits the drawing's bounds into the widget with a 16-pixel margin at equal scale,
// X right and Y up, centred. A 300 × 200 widget showing the bounds (0, 0) to (106, 66) has room
// for 268 × 168 pixels; the width limits the scale to 268 / 106 = 2.528 pixels per mm, so
// (0, 0) lands at (16, 183.43) and (106, 66) at (284, 16.57).
// The wheel zooms about the cursor, a drag with the left button pans, a double-click fits
// again. A new drawing keeps the zoom and pan while its bounds stay the same.
#pragma once

#include <QPointF>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/toolpath_drawing.h"

namespace app {

using SharedDrawing = std::shared_ptr<const ToolpathDrawing>;

class ToolpathTopView : public QWidget {
    Q_OBJECT

  public:
    explicit ToolpathTopView(QWidget* parent = nullptr);

    // The drawing to show, or none; the hint is shown, centred, when there is nothing to draw.
    void Show(SharedDrawing drawing, const QString& hint);
    // Back to the fitted view.
    void Fit();
    // From mm to this widget's pixels, as the current zoom and pan place them.
    QTransform ModelToView() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    SharedDrawing drawing_;
    QString hint_;
    double zoom_ = 1;
    QPointF pan_;  // pixels, after the zoom
    std::optional<QPointF> dragFrom_;
};

class ToolpathSideView : public QWidget {
    Q_OBJECT

  public:
    explicit ToolpathSideView(QWidget* parent = nullptr);
    void Show(SharedDrawing drawing);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SharedDrawing drawing_;
};

class DepthLegend : public QWidget {
    Q_OBJECT

  public:
    explicit DepthLegend(QWidget* parent = nullptr);
    void Show(SharedDrawing drawing);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SharedDrawing drawing_;
};

}  // namespace app
