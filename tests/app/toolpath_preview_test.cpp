#include "app/toolpath_preview.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "app/main_window.h"
#include "app/text_codec.h"
#include "app/toolpath_drawing.h"
#include "app/toolpath_views.h"
#include "gcode/contour_generator.h"
#include "gcode/toolpath.h"
#include "testing/form_under_test.h"
#include "testing/reference_programs.h"

namespace {

// Two passes whose outlines differ: a 50 mm square at Z-1, then a 30 mm one at Z-2 that shares
// its lower-left part.
constexpr char kTwoOutlines[] =
    "G00 X0 Y0\nG01 Z-1 F100\nG01 X50\nG01 Y50\nG01 X0\nG01 Y0\n"
    "G01 Z-2\nG01 X30\nG01 Y30\nG01 X0\nG01 Y0\nG00 Z5\nM30\n";

// Line 3 has a word no controller knows, line 4 an arc whose radius cannot reach its end.
constexpr char kBroken[] = "O1\nG00 X0 Y0 F100\nG01 X10 Q5\nG02 X30 Y0 R5\nG01 X5\nM30\n";

bool Near(QColor a, QColor b) {
    constexpr int kTolerance = 40;  // antialiased edges blend a little of the background in
    return std::abs(a.red() - b.red()) <= kTolerance &&
           std::abs(a.green() - b.green()) <= kTolerance &&
           std::abs(a.blue() - b.blue()) <= kTolerance;
}

// Whether any pixel within one pixel of `at` has (about) the colour.
bool ColourAround(const QImage& image, QPointF at, QColor colour) {
    const int x = static_cast<int>(std::floor(at.x()));
    const int y = static_cast<int>(std::floor(at.y()));
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (image.valid(x + dx, y + dy) && Near(image.pixelColor(x + dx, y + dy), colour)) {
                return true;
            }
        }
    }
    return false;
}

QImage Render(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_RGB32);
    widget->render(&image);
    return image;
}

}  // namespace

class ToolpathPreviewTest : public QObject, public FormUnderTest {
    Q_OBJECT

    app::ToolpathPreview* Preview() { return window_->findChild<app::ToolpathPreview*>(); }
    app::ToolpathTopView* TopView() { return Preview()->findChild<app::ToolpathTopView*>(); }
    bool PreviewShown() { return Preview() != nullptr && Preview()->isVisible(); }

    void Press(QWidget* window, Qt::Key key) {
        QApplication::setActiveWindow(window);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr && focus->window() == window ? focus : window, key);
    }

    void SetBoxes(const QString& length, const QString& width, const QString& tool) {
        Control<QLineEdit>("编辑框长")->setText(length);
        Control<QLineEdit>("编辑框宽")->setText(width);
        Control<QLineEdit>("编辑框刀径")->setText(tool);
    }

    // Opens the preview at a known size on the program, read at once.
    void OpenOn(const QString& program) {
        ProgramBox()->setPlainText(app::ToBoxText(app::ToText(program)));
        Press(window_.get(), Qt::Key_F5);
        QVERIFY(PreviewShown());
        // Placed once it is exposed: resized after that, it keeps the size.
        QVERIFY(QTest::qWaitForWindowExposed(Preview()));
        Preview()->resize(900, 640);
        QCoreApplication::processEvents();
    }

  private slots:
    void init() { QVERIFY(OpenForm()); }
    void cleanup() { CloseForm(); }

    void f5OpensASeparateWindowThatClosesByF5OrEsc_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("F5 in the preview") << int(Qt::Key_F5);
        QTest::newRow("Esc in the preview") << int(Qt::Key_Escape);
    }
    void f5OpensASeparateWindowThatClosesByF5OrEsc() {
        QFETCH(int, key);
        QVERIFY(Preview() == nullptr);  // made only when first asked for

        Press(window_.get(), Qt::Key_F5);
        QVERIFY(PreviewShown());
        QVERIFY(Preview()->isWindow());
        QCOMPARE(Preview()->windowTitle(), QString("刀路预览"));
        QCOMPARE(Preview()->windowModality(), Qt::NonModal);
        QVERIFY(!Preview()->windowIcon().pixmap(48, 48).isNull());
        QVERIFY(window_->isEnabled());
        QVERIFY(window_->isVisible());
        QTRY_VERIFY(Preview()->isActiveWindow());

        Press(Preview(), static_cast<Qt::Key>(key));
        QVERIFY(!PreviewShown());
        QVERIFY(window_->isVisible());  // Esc in the preview is the preview's, not the form's

        Press(window_.get(), Qt::Key_F5);  // and it opens again
        QVERIFY(PreviewShown());
    }

    // F5 in the form, while the preview is open but not in front, brings it forward rather than
    // closing the window the operator is looking for.
    void f5InTheFormBringsAnOpenPreviewForward_data() {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("behind the form") << false;
        QTest::newRow("minimised") << true;
    }
    void f5InTheFormBringsAnOpenPreviewForward() {
        QFETCH(bool, minimised);
        Press(window_.get(), Qt::Key_F5);
        QVERIFY(PreviewShown());
        if (minimised) Preview()->showMinimized();
        QApplication::setActiveWindow(window_.get());
        QTRY_VERIFY(!Preview()->isActiveWindow());

        Press(window_.get(), Qt::Key_F5);
        QVERIFY(PreviewShown());
        QVERIFY(!(Preview()->windowState() & Qt::WindowMinimized));
        QTRY_VERIFY(Preview()->isActiveWindow());

        Press(Preview(), Qt::Key_F5);  // now in front: F5 closes it
        QVERIFY(!PreviewShown());
    }

    void f5WorksFromEveryControlOfTheForm() {
        QSignalSpy generate(Control<QPushButton>("按钮1"), &QPushButton::clicked);
        QSignalSpy save(Control<QPushButton>("按钮2"), &QPushButton::clicked);
        for (const char* name : {"编辑框长", "编辑框宽", "编辑框高", "编辑框下刀", "编辑框刀径",
                                 "编辑框弧径", "编辑框G代码", "按钮1", "按钮2"}) {
            QWidget* control = Control<QWidget>(name);
            QApplication::setActiveWindow(window_.get());
            control->setFocus();
            QTest::keyClick(control, Qt::Key_F5);
            QVERIFY2(PreviewShown(), name);
            Press(Preview(), Qt::Key_F5);
            QVERIFY2(!PreviewShown(), name);
        }
        QVERIFY(ProgramBox()->document()->isEmpty());  // F5 typed nothing and pressed nothing
        QCOMPARE(generate.count(), 0);
        QCOMPARE(save.count(), 0);
    }

    void contextMenuKeepsItsEntriesAndAddsThePreview() {
        QPlainTextEdit* box = ProgramBox();
        const QPoint at(20, 20);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
        QApplication::sendEvent(box->viewport(), &request);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);

        QStringList names;
        for (const QAction* action : menu->actions()) names << action->objectName();
        for (const char* standard : {"edit-undo", "edit-redo", "edit-cut", "edit-copy",
                                     "edit-paste", "edit-delete", "select-all"}) {
            QVERIFY2(names.contains(standard), standard);
        }
        QAction* entry = menu->actions().last();
        QCOMPARE(entry->text(), QString("刀路预览(&P)\tF5"));

        entry->trigger();
        menu->close();
        QVERIFY(PreviewShown());
    }

    void closingTheMainWindowClosesThePreview_data() {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Esc in the form") << true;
        QTest::newRow("close box") << false;
    }
    void closingTheMainWindowClosesThePreview() {
        QFETCH(bool, byEsc);
        Press(window_.get(), Qt::Key_F5);
        QVERIFY(PreviewShown());
        if (byEsc) {
            Press(window_.get(), Qt::Key_Escape);
        } else {
            window_->close();
        }
        QVERIFY(!window_->isVisible());
        QVERIFY(!PreviewShown());
    }

    void followsGenerationAndEditsOnceTypingPauses() {
        Press(window_.get(), Qt::Key_F5);
        auto* figures = Preview()->findChild<QLabel*>("数据");
        auto* problems = Preview()->findChild<QListWidget*>("问题");
        QVERIFY(figures->text().isEmpty());  // the box is empty

        // The form's own keys still work while the preview is open: Enter generates.
        SetBoxes("100", "60", "6");
        Control<QLineEdit>("编辑框高")->setText("1");
        Press(window_.get(), Qt::Key_Return);
        QCOMPARE(window_->ProgramText(), std::string(kSquareReferenceProgram));
        QTRY_VERIFY(!figures->text().isEmpty());
        QCOMPARE(figures->text(), QString("下刀次数：2\n最深：Z-1 mm\nX 范围：0 至 106 mm\n"
                                          "Y 范围：0 至 66 mm\nZ 范围：-1 至 15 mm\n"
                                          "切削长度：694 mm\n快速移动：21 mm\n"
                                          "切削时间：3 分 28 秒（不含快速移动）"));
        QCOMPARE(problems->count(), 0);

        // A typed line is read once typing pauses, not at each key.
        QPlainTextEdit* box = ProgramBox();
        box->moveCursor(QTextCursor::Start);
        QTest::keyClicks(box, "G01 Q1");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(problems->count(), 0);
        QTRY_COMPARE(problems->count(), 1);
        QVERIFY(problems->item(0)->text().startsWith("第 1 行："));

        box->clear();
        QTRY_VERIFY(figures->text().isEmpty());
        QCOMPARE(problems->count(), 0);
    }

    void listsProblemsAndClickPutsTheCaretOnTheLine() {
        OpenOn(kBroken);
        auto* problems = Preview()->findChild<QListWidget*>("问题");
        const gcode::Toolpath read = gcode::ReadToolpath(kBroken);
        QCOMPARE(problems->count(), 2);
        QCOMPARE(read.problems.size(), std::size_t{2});
        for (int i = 0; i < 2; ++i) {
            const gcode::Problem& problem = read.problems[static_cast<std::size_t>(i)];
            QCOMPARE(problem.line, std::size_t(3 + i));
            QCOMPARE(problems->item(i)->text(), QString("第 %1 行：%2")
                                                    .arg(problem.line)
                                                    .arg(QString::fromStdString(problem.message)));
        }

        QListWidget* list = problems;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        const QTextCursor caret = ProgramBox()->textCursor();
        QCOMPARE(caret.blockNumber(), 3);  // line 4
        QCOMPARE(caret.positionInBlock(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), ProgramBox());
    }

    void drawsTheFittedTopViewAtEqualScaleYUp_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("square corners") << QString(kSquareReferenceProgram);
        QTest::newRow("corner arcs") << QString(kArcReferenceProgram);
    }
    void drawsTheFittedTopViewAtEqualScaleYUp() {
        QFETCH(QString, program);
        SetBoxes("100", "60", "6");
        OpenOn(program);
        app::ToolpathTopView* view = TopView();
        const QTransform toView = view->ModelToView();
        QVERIFY(toView.m11() > 0);
        QCOMPARE(toView.m22(), -toView.m11());  // equal scale, Y up
        QCOMPARE(toView.m12(), 0.0);
        QCOMPARE(toView.m21(), 0.0);

        // The path's box, 0..106 by 0..66, fills the view but for the margin on one side.
        const QRectF box = toView.mapRect(QRectF(0, 0, 106, 66));
        const double sideGap = std::min(box.left(), view->width() - box.right());
        const double endGap = std::min(box.top(), view->height() - box.bottom());
        QVERIFY(sideGap >= 15.9 && endGap >= 15.9);
        QVERIFY(std::abs(std::min(sideGap, endGap) - 16) < 0.01);

        // Nothing is drawn beyond the box but the markers' few pixels.
        const QImage image = Render(view);
        const QRect kept = box.toAlignedRect().adjusted(-8, -8, 8, 8);
        int stray = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!kept.contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255)) ++stray;
            }
        }
        QCOMPARE(stray, 0);
    }

    void drawsTheSquareProgramAsOneOutlineWithItsDepthsAndProfile() {
        const auto drawing = app::DrawToolpath(gcode::ReadToolpath(kSquareReferenceProgram).moves,
                                               app::PartRectangle("100", "60", "6"));
        QCOMPARE(drawing.part, std::optional(QRectF(3, 3, 100, 60)));
        QCOMPARE(drawing.layers.size(), std::size_t{1});  // two passes, one outline
        const app::TopViewLayer& outline = drawing.layers.front();
        QVERIFY(!outline.rapid);
        QCOMPARE(outline.depth, -1.0);
        const QPointF corners[] = {{0, 0}, {0, 66}, {106, 66}, {106, 0}, {0, 0}};
        QCOMPARE(outline.path.elementCount(), 5);
        for (int i = 0; i < 5; ++i) QCOMPARE(QPointF(outline.path.elementAt(i)), corners[i]);
        QCOMPARE(drawing.depths->shallowest, -0.5);
        QCOMPARE(drawing.depths->deepest, -1.0);
        QCOMPARE(drawing.bounds, std::optional(QRectF(0, 0, 106, 66)));
        QCOMPARE(drawing.start, std::optional(QPointF(0, 0)));
        QCOMPARE(drawing.arrow->at, QPointF(0, 33));
        QCOMPARE(drawing.arrow->direction, QPointF(0, 1));
        const QPolygonF profile(
            {{0, 0}, {0, 5}, {0, -0.5}, {344, -0.5}, {344, -1}, {688, -1}, {688, 5}, {688, 15}});
        QCOMPARE(drawing.profile, profile);
    }

    // A whole circle written with -0 is drawn whole; a spiral is drawn along the spiral, not as
    // a circle of its start radius, and its arrow sits on it.
    void drawsFullCirclesAndSpiralsAlongTheirPath() {
        const auto circle =
            app::DrawToolpath(gcode::ReadToolpath("F100\nG3 X0 Y-0 I10 J0\nM2").moves, {});
        QCOMPARE(circle.layers.size(), std::size_t{1});
        const QRectF box = circle.layers.front().path.boundingRect();
        QVERIFY(std::abs(box.left()) < 1e-9 && std::abs(box.right() - 20) < 1e-9);
        QVERIFY(std::abs(box.top() + 10) < 1e-9 && std::abs(box.bottom() - 10) < 1e-9);
        QVERIFY(std::abs(circle.profile.back().x() - 20 * std::numbers::pi) < 1e-9);

        const gcode::Toolpath spiral = gcode::ReadToolpath("F100\nG3 X1.02 Y0 I0.5 J0\nM2");
        const auto drawing = app::DrawToolpath(spiral.moves, {});
        QCOMPARE(drawing.layers.size(), std::size_t{1});
        const QPainterPath& path = drawing.layers.front().path;
        // Every corner of the drawn line lies on the spiral, and it ends at the move's end.
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPointF corner = path.elementAt(i);
            const double radius = std::hypot(corner.x() - 0.5, corner.y());
            double angle = std::atan2(corner.y(), corner.x() - 0.5);
            if (angle > 0) angle -= 2 * std::numbers::pi;  // from -π at the start up to 0
            const double turned = angle + std::numbers::pi;
            QVERIFY(std::abs(radius - (0.5 + 0.02 * turned / std::numbers::pi)) < 1e-9);
        }
        QCOMPARE(QPointF(path.elementAt(path.elementCount() - 1)), QPointF(1.02, 0));
        QVERIFY(std::abs(drawing.bounds->top() + 0.51004) < 1e-5);
        QVERIFY(std::abs(drawing.arrow->at.x() - 0.5) < 1e-9);
        QVERIFY(std::abs(drawing.arrow->at.y() + 0.51) < 1e-9);
        QVERIFY(std::abs(drawing.arrow->direction.x() - 1) < 1e-3);
    }

    void partRectangleReadsTheBoxesAsTheGeneratorDoes_data() {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QRectF>("expected");  // a null rectangle for none
        QTest::newRow("reference") << "100"
                                   << "60"
                                   << "6" << QRectF(3, 3, 100, 60);
        QTest::newRow("odd tool, fractions cut off") << "100.9"
                                                     << "60.2"
                                                     << "5.7" << QRectF(2.5, 2.5, 100, 60);
        QTest::newRow("full-width digits") << "１００"
                                           << "６０"
                                           << "６" << QRectF(3, 3, 100, 60);
        QTest::newRow("empty length") << ""
                                      << "60"
                                      << "6" << QRectF();
        QTest::newRow("not a number") << "abc"
                                      << "60"
                                      << "6" << QRectF();
        QTest::newRow("negative width") << "100"
                                        << "-60"
                                        << "6" << QRectF();
    }
    void partRectangleReadsTheBoxesAsTheGeneratorDoes() {
        QFETCH(QString, length);
        QFETCH(QString, width);
        QFETCH(QString, tool);
        QFETCH(QRectF, expected);
        const auto part =
            app::PartRectangle(app::ToText(length), app::ToText(width), app::ToText(tool));
        QCOMPARE(part.value_or(QRectF()), expected);
    }

    void millimetresReadAsAnOperatorWritesThem_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("binary noise dropped") << 3.4700001 << "3.47";
        QTest::newRow("whole") << 106.0 << "106";
        QTest::newRow("negative") << -0.5 << "-0.5";
        QTest::newRow("no negative zero") << -0.0001 << "0";
        QTest::newRow("below a micrometre") << 2.0004 << "2";
        QTest::newRow("large") << 3221819.09 << "3221819.09";
    }
    void millimetresReadAsAnOperatorWritesThem() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(app::Millimetres(value), text);
    }

    void fitsA106By66PathIntoA300By200ViewWithASixteenPixelMargin() {
        app::ToolpathTopView view;
        view.resize(300, 200);
        auto drawing = std::make_shared<const app::ToolpathDrawing>(
            app::DrawToolpath(gcode::ReadToolpath(kSquareReferenceProgram).moves, std::nullopt));
        view.Show(drawing, QString());
        const QTransform toView = view.ModelToView();
        const QPointF origin = toView.map(QPointF(0, 0));
        const QPointF far = toView.map(QPointF(106, 66));
        QVERIFY(std::abs(origin.x() - 16) < 0.01 && std::abs(origin.y() - 183.43) < 0.01);
        QVERIFY(std::abs(far.x() - 284) < 0.01 && std::abs(far.y() - 16.57) < 0.01);
    }

    // What the top view shows at points of the outline: the deepest cut's colour where passes
    // coincide, each pass's own colour where they part, background where an arc cuts a corner
    // off, and the part, half the tool inside the path.
    void colourAtPointsOfTheOutline_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("withPart");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("expected");
        const QString square(kSquareReferenceProgram);
        const QString arcs(kArcReferenceProgram);
        const QString two(kTwoOutlines);
        for (const QPointF corner :
             {QPointF(0, 0), QPointF(0, 66), QPointF(106, 66), QPointF(106, 0)}) {
            const QByteArray place = QString("(%1, %2)").arg(corner.x()).arg(corner.y()).toUtf8();
            QTest::newRow("square corner " + place) << square << true << corner << "deepest";
        }
        const double d = 13 / std::sqrt(2.0);  // the arcs' midpoints lie 45° off the axes
        const QPointF midpoints[] = {
            {13 - d, 53 + d}, {93 + d, 53 + d}, {93 + d, 13 - d}, {13 - d, 13 - d}};
        for (const QPointF mid : midpoints) {
            const QByteArray place = QString("(%1, %2)").arg(mid.x()).arg(mid.y()).toUtf8();
            QTest::newRow("arc midpoint " + place) << arcs << true << mid << "deepest";
        }
        for (const QPointF corner : {QPointF(0, 66), QPointF(106, 66), QPointF(106, 0)}) {
            const QByteArray place = QString("(%1, %2)").arg(corner.x()).arg(corner.y()).toUtf8();
            QTest::newRow("corner an arc cuts off " + place) << arcs << true << corner << "none";
        }
        QTest::newRow("between path and part") << square << true << QPointF(1.5, 15) << "none";
        QTest::newRow("inside the part") << square << true << QPointF(53, 33) << "part";
        QTest::newRow("no part without length") << square << false << QPointF(53, 33) << "none";
        QTest::newRow("shared by both passes") << two << false << QPointF(15, 0) << "deepest";
        QTest::newRow("first pass only") << two << false << QPointF(50, 50) << "shallowest";
        QTest::newRow("second pass only") << two << false << QPointF(30, 30) << "deepest";
    }
    void colourAtPointsOfTheOutline() {
        QFETCH(QString, program);
        QFETCH(bool, withPart);
        QFETCH(QPointF, at);
        QFETCH(QString, expected);
        SetBoxes(withPart ? "100" : "", "60", "6");
        OpenOn(program);
        app::ToolpathTopView* view = TopView();
        const QImage image = Render(view);
        const QPointF pixel = view->ModelToView().map(at);

        const auto drawing =
            app::DrawToolpath(gcode::ReadToolpath(app::ToText(program)).moves, std::nullopt);
        QVERIFY(drawing.depths.has_value());
        const QColor deepest = app::DepthColour(drawing.depths->deepest, *drawing.depths);
        const QColor shallowest = app::DepthColour(drawing.depths->shallowest, *drawing.depths);
        const QColor white(Qt::white);
        if (expected == "deepest") {
            QVERIFY(ColourAround(image, pixel, deepest));
        } else if (expected == "shallowest") {
            QVERIFY(ColourAround(image, pixel, shallowest));
            QVERIFY(!ColourAround(image, pixel, deepest));
        } else if (expected == "part") {
            const QColor colour = image.pixelColor(pixel.toPoint());
            QVERIFY(colour != white && !Near(colour, deepest) && !Near(colour, shallowest));
        } else {
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    QCOMPARE(image.pixelColor(pixel.toPoint() + QPoint(dx, dy)), white);
                }
            }
        }
    }

    void wheelZoomsAboutTheCursorAndDoubleClickFits() {
        OpenOn(kSquareReferenceProgram);
        app::ToolpathTopView* view = TopView();
        const QTransform fitted = view->ModelToView();
        const QPointF cursor(120, 90);
        const QPointF under = fitted.inverted().map(cursor);

        QWheelEvent wheel(cursor, view->mapToGlobal(cursor), {}, QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        const QTransform zoomed = view->ModelToView();
        QVERIFY(std::abs(zoomed.m11() - fitted.m11() * 1.5625) < 1e-9);  // two steps of 1.25
        const QPointF still = zoomed.map(under);
        QVERIFY(std::abs(still.x() - cursor.x()) < 1e-6 && std::abs(still.y() - cursor.y()) < 1e-6);

        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
        QMouseEvent drag(QEvent::MouseMove, QPointF(130, 80), view->mapToGlobal(QPointF(130, 80)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drag);
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(130, 80));
        const QPointF moved = view->ModelToView().map(under) - still;
        QVERIFY(std::abs(moved.x() - 30) < 1e-6 && std::abs(moved.y() + 20) < 1e-6);

        QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(view->ModelToView(), fitted);
    }

    // The largest program the generator writes: its deepest pass shows, and the time of a frame
    // is printed (a figure to read, not a limit: this machine is shared).
    void largestProgramDrawsItsDeepestPass() {
        const auto outcome = gcode::GenerateContourProgram({"100", "60", "5000", "0.5", "6", "10"});
        const gcode::Text& program = std::get<gcode::ContourProgram>(outcome).text;
        QElapsedTimer clock;
        clock.start();
        const auto moves = gcode::ReadToolpath(program).moves;
        const auto drawing =
            std::make_shared<const app::ToolpathDrawing>(app::DrawToolpath(moves, std::nullopt));
        const double buildMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const auto cuts =
            std::count_if(drawing->layers.begin(), drawing->layers.end(),
                          [](const app::TopViewLayer& layer) { return !layer.rapid; });
        QCOMPARE(cuts, 1);  // 10,000 passes, one outline

        app::ToolpathTopView top;
        app::ToolpathSideView side;
        top.resize(620, 460);
        side.resize(620, 120);
        top.Show(drawing, QString());
        side.Show(drawing);
        QImage topImage(top.size(), QImage::Format_RGB32);
        QImage sideImage(side.size(), QImage::Format_RGB32);
        std::vector<double> frames;
        for (int i = 0; i < 30; ++i) {
            clock.restart();
            top.render(&topImage);
            side.render(&sideImage);
            frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        std::sort(frames.begin(), frames.end());
        qInfo(
            "10,000 passes, %zu moves: read and drawn in %.1f ms; a frame of both views "
            "%.2f ms (median of 30, fastest %.2f ms)",
            moves.size(), buildMs, frames[frames.size() / 2], frames.front());

        const double d = 13 / std::sqrt(2.0);
        const QColor deepest = app::DepthColour(-5000, *drawing->depths);
        QCOMPARE(drawing->depths->deepest, -5000.0);
        QVERIFY(ColourAround(topImage, top.ModelToView().map(QPointF(93 + d, 53 + d)), deepest));
    }
};

QTEST_MAIN(ToolpathPreviewTest)
#include "toolpath_preview_test.moc"
