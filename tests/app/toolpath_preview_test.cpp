#include "app/toolpath_preview.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "app/main_window.h"
#include "app/picture_painter.h"
#include "app/text_codec.h"
#include "app/toolpath_views.h"
#include "gcode/contour/contour_generator.h"
#include "gcode/reader/toolpath.h"
#include "scene/colour.h"
#include "scene/side_view.h"
#include "scene/top_view.h"
#include "testing/form_under_test.h"
#include "testing/reference_programs.h"
#include "testing/scene_probes.h"

namespace {

// Line 3 has a word no controller knows, line 4 an arc whose radius cannot reach its end.
constexpr char kBroken[] = "O1\nG00 X0 Y0 F100\nG01 X10 Q5\nG02 X30 Y0 R5\nG01 X5\nM30\n";

QColor ToQColor(scene::Colour colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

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

QPointF ToQPoint(scene::Vec point) {
    return {point.x, point.y};
}

}  // namespace

class ToolpathPreviewTest : public QObject, public FormUnderTest {
    Q_OBJECT

    QTemporaryDir settings_;

    app::ToolpathPreview* Preview() { return window_->findChild<app::ToolpathPreview*>(); }
    app::ToolpathTopView* TopView() { return Preview()->findChild<app::ToolpathTopView*>(); }
    bool PreviewShown() { return Preview() != nullptr && Preview()->isVisible(); }

    // The figures panel's lines, column after column.
    QString FiguresText() {
        QStringList lines;
        for (const QLabel* column :
             Preview()->findChild<QWidget*>("数据")->findChildren<QLabel*>()) {
            if (!column->text().isEmpty()) lines << column->text();
        }
        return lines.join(u'\n');
    }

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

    // Waits until the reading under way has been shown: the line above the problems says how
    // far a reading has come until its result replaces it.
    void WaitForReading() {
        QTRY_VERIFY_WITH_TIMEOUT(
            Preview()->findChild<QLabel*>("问题标题")->text().startsWith("问题"), 60000);
    }

    // Opens the preview at a known size on the program, read.
    void OpenOn(const QString& program) {
        ProgramBox()->setPlainText(app::ToBoxText(app::ToText(program)));
        Press(window_.get(), Qt::Key_F5);
        QVERIFY(PreviewShown());
        // Placed once it is exposed: resized after that, it keeps the size.
        QVERIFY(QTest::qWaitForWindowExposed(Preview()));
        Preview()->resize(900, 640);
        WaitForReading();
        QCoreApplication::processEvents();
    }

    // Picks an entry of the tool table button's menu, as a person does with the keys: the first
    // (a file, chosen in the file dialog that opens) or the second (none).
    void PickToolTable(int entry, const QString& path = {}) {
        QTimer::singleShot(0, this, [entry, path] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            if (!path.isEmpty()) {
                // Tried until the dialog the entry opens is up.
                auto* waiting = new QTimer(menu->parent());
                QObject::connect(waiting, &QTimer::timeout, waiting, [waiting, path] {
                    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    if (dialog == nullptr) return;
                    waiting->deleteLater();
                    // The path typed into its name box, then Enter.
                    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                    QVERIFY(name != nullptr);
                    name->setText(path);
                    QTest::keyClick(name, Qt::Key_Return);
                });
                waiting->start(20);
            }
            for (int i = 0; i <= entry; ++i) QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(Preview()->findChild<QPushButton*>("刀具表"), Qt::LeftButton);
        WaitForReading();
        QCoreApplication::processEvents();
    }

  private slots:
    // The settings a person's own use of the program left are not this test's.
    void initTestCase() {
        QVERIFY(settings_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    }
    void init() { QVERIFY(OpenForm()); }
    void cleanup() { CloseForm(); }

    // Chosen once, the tool table gives G43 its length and G41 its diameter, in this preview
    // and every later one; a table that can no longer be read is said, and the program read
    // without one; the second entry goes back to none.
    void aToolTableChosenOnceIsRememberedAndTaken() {
        const QString program = "G21 T1 M6\nG43\nG0 Z10\nG41 D1\nG1 X10 F100\nG40\nM30\n";
        OpenOn(program);
        QVERIFY(FiguresText().contains("Z 范围：0 至 10 mm"));
        QVERIFY(
            FiguresText().contains("刀具表：未给出（刀长、刀径都按 0）\n"
                                   "刀具半径补偿按直径 0 画出：第 4 行"));
        auto* unread = Preview()->findChild<QLabel*>("刀具表问题");
        QVERIFY(unread->isHidden());

        QTemporaryDir folder;
        const QString table = folder.filePath("mill.tbl");
        const auto write = [&table](const char* text) {
            QFile file(table);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        };
        write("T1 P1 Z10 D4 ;end mill\n");
        PickToolTable(0, table);
        QVERIFY2(FiguresText().contains("Z 范围：-10 至 10 mm"), qPrintable(FiguresText()));
        QVERIFY(FiguresText().contains("刀具表：mill.tbl"));
        QVERIFY(!FiguresText().contains("直径 0"));

        // Another window later reads with it too, and with the table as it is by then.
        CloseForm();
        QVERIFY(OpenForm());
        write("T1 P1 Z-2\n");
        OpenOn(program);
        QVERIFY2(FiguresText().contains("Z 范围：2 至 10 mm\n"), qPrintable(FiguresText()));
        QVERIFY(FiguresText().contains("刀具表：mill.tbl"));
        write("T1 P1 Z1\nT2 Q\n");
        ProgramBox()->appendPlainText(" ");
        unread = Preview()->findChild<QLabel*>("刀具表问题");
        QTRY_VERIFY(unread->isVisible());
        QCOMPARE(unread->text(),
                 QString("刀具表用不了，按没有刀具表画：mill.tbl 第 2 行：读不懂 Q"));
        QTRY_VERIFY(FiguresText().contains("刀具表：未给出"));

        PickToolTable(1);
        QVERIFY(unread->isHidden());
        QVERIFY(FiguresText().contains("刀具表：未给出"));
        QCOMPARE(QSettings("contour-gcode", "contour-gcode").value("preview/toolTable").toString(),
                 QString());
    }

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
        auto* problems = Preview()->findChild<QListWidget*>("问题");
        auto* problemsLine = Preview()->findChild<QLabel*>("问题标题");
        QVERIFY(FiguresText().isEmpty());  // the box is empty

        // The form's own keys still work while the preview is open: Enter generates.
        SetBoxes("100", "60", "6");
        Control<QLineEdit>("编辑框高")->setText("1");
        Press(window_.get(), Qt::Key_Return);
        QCOMPARE(window_->ProgramText(), std::string(kSquareReferenceProgram));
        QTRY_VERIFY(!FiguresText().isEmpty());
        // The wording of the command line's report, and the part the path leaves.
        QCOMPARE(FiguresText(), QString("下刀次数：2\n最深 Z：-1 mm\nX 范围：0 至 106 mm\n"
                                        "Y 范围：0 至 66 mm\nZ 范围：-1 至 15 mm\n"
                                        "进给长度：694 mm\n快移长度：21 mm\n"
                                        "进给时间：3.47 分钟\n快移时间：0.6 秒\n"
                                        "加工时间：3 分 28.8 秒\n"
                                        "机床：默认（快移 5000 mm/min，加速度 500 mm/s²）\n"
                                        "刀具表：未给出（刀长、刀径都按 0）\n"
                                        "零件：100 × 60 mm"));
        QCOMPARE(problemsLine->text(), QString("问题：无"));
        QVERIFY(problems->isHidden());

        // A typed line is read once typing pauses, not at each key.
        QPlainTextEdit* box = ProgramBox();
        box->moveCursor(QTextCursor::Start);
        QTest::keyClicks(box, "G01 Q1");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(problems->count(), 0);
        QTRY_COMPARE(problems->count(), 1);
        QVERIFY(problems->item(0)->text().startsWith("第 1 行："));
        QVERIFY(!problems->isHidden());
        QVERIFY(problemsLine->text().startsWith("问题：1 个"));

        // The tool diameter box widens the band and moves the part.
        Control<QLineEdit>("编辑框刀径")->setText("10");
        QTRY_VERIFY(FiguresText().endsWith("零件：96 × 56 mm"));

        box->clear();
        QTRY_VERIFY(FiguresText().isEmpty());
        QCOMPARE(problems->count(), 0);
        QVERIFY(problems->isHidden());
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
        // The list is as tall as its lines, no taller.
        QVERIFY(problems->height() <= 2 * problems->sizeHintForRow(0) + 2 * problems->frameWidth());

        QListWidget* list = problems;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        const QTextCursor caret = ProgramBox()->textCursor();
        QCOMPARE(caret.blockNumber(), 3);  // line 4
        QCOMPARE(caret.positionInBlock(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), ProgramBox());
    }

    // A click on the path selects the line that made the move, scrolls to it and gives the
    // box the focus; a click beside the path (more than 5 pixels off) changes nothing.
    void clickOnThePathSelectsItsLine() {
        OpenOn(kSquareReferenceProgram);
        const scene::ViewTransform view = TopView()->Transform();
        const struct {
            scene::Vec at;  // mm
            int line;       // of the first pass, which of two equal moves is first
        } clicks[] = {{{53, 66}, 10}, {{106, 20}, 11}, {{0, 10}, 9}};
        for (const auto& click : clicks) {
            Preview()->activateWindow();
            QTest::mouseClick(TopView(), Qt::LeftButton, {},
                              ToQPoint(view.ToPixels(click.at)).toPoint());
            const QTextCursor caret = ProgramBox()->textCursor();
            QCOMPARE(caret.blockNumber() + 1, click.line);
            QCOMPARE(caret.selectedText(), caret.block().text());  // the whole line
            QTRY_COMPARE(QApplication::focusWidget(), ProgramBox());
            QVERIFY(Preview()->findChild<QLabel*>("这一段")->text().startsWith(
                QString("第 %1 行：直线").arg(click.line)));
        }
        const QTextCursor before = ProgramBox()->textCursor();
        const double offPath = 7 / view.scale;  // 7 pixels inside the outline
        QTest::mouseClick(TopView(), Qt::LeftButton, {},
                          ToQPoint(view.ToPixels({53, 66 - offPath})).toPoint());
        QCOMPARE(ProgramBox()->textCursor().position(), before.position());
    }

    // ← → Home End step from move to move and take the caret with them; the caret's line is
    // drawn highlighted, the tool ringed at the end of its move.
    void arrowsStepMovesAndTheCaretsLineIsHighlighted() {
        SetBoxes("100", "60", "6");
        OpenOn(kSquareReferenceProgram);
        const gcode::Toolpath read = gcode::ReadToolpath(kSquareReferenceProgram);
        auto* moveLine = Preview()->findChild<QLabel*>("这一段");
        const auto caretLine = [this] { return ProgramBox()->textCursor().blockNumber() + 1; };
        const auto highlighted = [this] {
            const scene::Picture picture = TopView()->CurrentPicture();
            return std::count_if(
                picture.shapes.begin(), picture.shapes.end(), [](const scene::Shape& shape) {
                    return shape.pen && shape.pen->colour == scene::palette::kHighlight;
                });
        };
        QCOMPARE(highlighted(), 0);  // line 1, O2017, makes no move
        Preview()->activateWindow();
        QTRY_VERIFY(Preview()->isActiveWindow());
        const struct {
            Qt::Key key;
            std::size_t move;
        } steps[] = {{Qt::Key_End, read.moves.size() - 1},
                     {Qt::Key_Left, read.moves.size() - 2},
                     {Qt::Key_Home, 0},
                     {Qt::Key_Right, 1},
                     {Qt::Key_Right, 2},
                     {Qt::Key_Left, 1}};
        for (const auto& step : steps) {
            QTest::keyClick(Preview(), step.key);
            const gcode::Move& move = read.moves[step.move];
            QCOMPARE(caretLine(), static_cast<int>(move.line));
            QVERIFY2(moveLine->text().startsWith(QString("第 %1 行：").arg(move.line)),
                     qPrintable(moveLine->text()));
            QCOMPARE(highlighted(), 2);  // the line's path and the ring of the tool
        }
        QCOMPARE(Preview()->isActiveWindow(), true);  // stepping leaves the focus in the preview

        // The caret moved by hand: its line's moves are shown.
        QTextCursor caret(ProgramBox()->document()->findBlockByNumber(9));  // line 10
        ProgramBox()->setTextCursor(caret);
        QCOMPARE(
            moveLine->text(),
            QString("第 10 行：直线 至 X106 Y66 Z-0.5 mm，F200 mm/分钟 | G90 G21 G17 G54 T0 G40"));
        QCOMPARE(highlighted(), 2);
    }

    // The window is placed on the screen before its figures arrive; long texts (a far move
    // with many modes described, a long figure) wrap, so the narrowest the window can be stays
    // what it was when it was placed, and it never grows off the screen.
    void textsNeverWidenThePreview() {
        const QString farMove =
            "G90 G21 G17 G55 G1 X-123456.789 Y-123456.789 Z-123456.789 F12345.678\r\nM30\r\n";
        ProgramBox()->setPlainText(farMove);
        Press(window_.get(), Qt::Key_F5);
        QVERIFY(QTest::qWaitForWindowExposed(Preview()));
        const int placedMinimum =
            Preview()->minimumSizeHint().expandedTo(Preview()->minimumSize()).width();
        WaitForReading();
        Preview()->activateWindow();
        QTRY_VERIFY(Preview()->isActiveWindow());
        QTest::keyClick(Preview(), Qt::Key_End);
        QVERIFY(Preview()->findChild<QLabel*>("这一段")->text().contains("X-123456.789"));
        QCoreApplication::processEvents();
        QCOMPARE(Preview()->minimumSizeHint().expandedTo(Preview()->minimumSize()).width(),
                 placedMinimum);
    }

    // At the size it first appears, the top view takes most of the window, and the side view
    // runs under it as wide.
    void topViewTakesMostOfTheWindow() {
        SetBoxes("100", "60", "6");
        ProgramBox()->setPlainText(app::ToBoxText(kSquareReferenceProgram));
        Press(window_.get(), Qt::Key_F5);
        QVERIFY(QTest::qWaitForWindowExposed(Preview()));
        app::ToolpathTopView* top = TopView();
        auto* side = Preview()->findChild<app::ToolpathSideView*>();
        const double share = double(top->width()) * top->height() /
                             (double(Preview()->width()) * Preview()->height());
        qInfo("preview %dx%d, top view %dx%d: %.0f %% of the window", Preview()->width(),
              Preview()->height(), top->width(), top->height(), share * 100);
        QVERIFY(share >= 0.6);
        QCOMPARE(side->width(), top->width());
        QVERIFY(side->y() > top->y());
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
        const scene::ViewTransform toView = view->Transform();
        // The band's box, -3..109 by -3..69, fills the room the margins leave on one side.
        const scene::Margins margins;
        const QRectF box =
            QRectF(ToQPoint(toView.ToPixels({-3, 69})), ToQPoint(toView.ToPixels({109, -3})));
        const double sideGap =
            std::min(box.left() - margins.left, view->width() - margins.right - box.right());
        const double endGap =
            std::min(box.top() - margins.top, view->height() - margins.bottom - box.bottom());
        QVERIFY(sideGap >= -0.01 && endGap >= -0.01);
        QVERIFY(std::abs(std::min(sideGap, endGap)) < 0.01);
        QCOMPARE(toView.ToPixels({0, 10}).x, toView.ToPixels({0, 0}).x);
        QVERIFY(toView.ToPixels({0, 10}).y < toView.ToPixels({0, 0}).y);  // Y up
    }

    // Every probe of the table the scene is tested against, on the image Qt paints.
    void paintsWhatTheProbesExpect_data() {
        QTest::addColumn<int>("index");
        const std::vector<ScenePoint> probes = SceneProbes();
        for (std::size_t i = 0; i < probes.size(); ++i) {
            QTest::newRow(probes[i].what) << static_cast<int>(i);
        }
    }
    void paintsWhatTheProbesExpect() {
        QFETCH(int, index);
        const ScenePoint probe = SceneProbes()[static_cast<std::size_t>(index)];
        SetBoxes("100", "60", probe.toolDiameter > 0 ? QString::number(probe.toolDiameter) : "");
        OpenOn(probe.program);
        app::ToolpathTopView* view = TopView();
        const QImage image = Render(view);
        const QPointF pixel = ToQPoint(view->Transform().ToPixels(probe.at));
        const auto built = scene::BuildToolpathScene(
            gcode::ReadToolpath(probe.program).moves,
            probe.toolDiameter > 0 ? std::optional(probe.toolDiameter) : std::nullopt);
        const QColor expected = ToQColor(ExpectedColour(probe.shows, *built.depths));
        const QColor shown = image.pixelColor(pixel.toPoint());
        QVERIFY2(Near(shown, expected) || ColourAround(image, pixel, expected),
                 qPrintable(
                     QString("shows %1 where %2 is expected").arg(shown.name(), expected.name())));
        if (probe.shows == Shows::ShallowestCut) {
            QVERIFY(!ColourAround(image, pixel,
                                  ToQColor(ExpectedColour(Shows::DeepestCut, *built.depths))));
        }
    }

    void wheelZoomsAboutTheCursorDragPansAndDoubleClickFits() {
        OpenOn(kSquareReferenceProgram);
        app::ToolpathTopView* view = TopView();
        const scene::ViewTransform fitted = view->Transform();
        const QPointF cursor(220, 190);
        const scene::Vec under = fitted.ToMillimetres({cursor.x(), cursor.y()});

        QWheelEvent wheel(cursor, view->mapToGlobal(cursor), {}, QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        const scene::ViewTransform zoomed = view->Transform();
        QVERIFY(std::abs(zoomed.scale - fitted.scale * 1.5625) < 1e-9);  // two steps of 1.25
        const scene::Vec still = zoomed.ToPixels(under);
        QVERIFY(std::abs(still.x - cursor.x()) < 1e-6 && std::abs(still.y - cursor.y()) < 1e-6);

        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
        QMouseEvent drag(QEvent::MouseMove, QPointF(130, 80), view->mapToGlobal(QPointF(130, 80)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drag);
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(130, 80));
        const scene::Vec moved = view->Transform().ToPixels(under) - still;
        QVERIFY(std::abs(moved.x - 30) < 1e-6 && std::abs(moved.y + 20) < 1e-6);

        QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(view->Transform().scale, fitted.scale);
        QCOMPARE(view->Transform().origin, fitted.origin);
    }

    // The cursor's place over the top view reads in mm, and goes when the cursor leaves.
    void hoverShowsTheCursorsPlaceInMillimetres() {
        OpenOn(kSquareReferenceProgram);
        app::ToolpathTopView* view = TopView();
        const scene::Vec at = view->Transform().ToPixels({50, 20});
        QMouseEvent move(QEvent::MouseMove, QPointF(at.x, at.y),
                         view->mapToGlobal(QPointF(at.x, at.y)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        const auto labels = view->CurrentPicture().labels;
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const scene::Label& label) {
            return label.text == "X 50  Y 20 mm";
        }));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view, &leave);
        const auto after = view->CurrentPicture().labels;
        QVERIFY(std::none_of(after.begin(), after.end(), [](const scene::Label& label) {
            return label.text.starts_with("X ");
        }));
    }

    // The largest program the generator writes: its deepest pass shows, and the time of a frame
    // is printed (a figure to read, not a limit: the benchmark measures it).
    void largestProgramDrawsItsDeepestPass() {
        const auto outcome = gcode::GenerateContourProgram({"100", "60", "5000", "0.5", "6", "10"});
        const gcode::CodePageText& program = std::get<gcode::ContourProgram>(outcome).text;
        const auto built = std::make_shared<const scene::ToolpathScene>(
            scene::BuildToolpathScene(gcode::ReadToolpath(program).moves, 6.0));
        app::ToolpathTopView top;
        top.resize(620, 460);
        top.setScene(built, {});
        const QImage image = Render(&top);
        const double d = 13 / std::sqrt(2.0);
        const QColor deepest = ToQColor(scene::DepthColour(-5000, *built->depths));
        QVERIFY(ColourAround(image, ToQPoint(top.Transform().ToPixels({93 + d, 53 + d})), deepest));
    }
};

QTEST_MAIN(ToolpathPreviewTest)
#include "toolpath_preview_test.moc"
