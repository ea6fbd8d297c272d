/*
 * Checks PlacePreview, which chooses the screen rect for the preview window near the form, against
 * rows of screen, form position and expected rect. Each row builds the 643 × 488 form frame and
 * its 264 × 432 control column from the form's top-left, and asks for 962 × 782 preferred and 400
 * × 400 at least. Besides the exact rect, every result must lie inside the screen.
 */
#include "app/preview_placement.h"

#include <QtTest>

class PreviewPlacementTest : public QObject {
    Q_OBJECT

  private slots:
    // Every row: a 643 x 488 form frame whose parameter boxes and buttons span x 25 to 289 and
    // y 37 to 469 of the frame, and a preview of 962 x 782 preferred, 400 x 400 at least.
    void keepsTheParameterBoxesAndButtonsInSight_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("form");
        QTest::addColumn<QRect>("preview");
        QTest::newRow("1280 x 1024: right of the boxes, over the G-code box")
            << QRect(0, 0, 1280, 1024) << QPoint(318, 268) << QRect(615, 242, 665, 782);
        QTest::newRow("1280 x 800: the same, as high as the screen")
            << QRect(0, 0, 1280, 800) << QPoint(318, 156) << QRect(615, 18, 665, 782);
        QTest::newRow("room on the right for the preferred size")
            << QRect(0, 0, 2560, 1440) << QPoint(200, 300) << QRect(851, 300, 962, 782);
        QTest::newRow("more room on the left")
            << QRect(0, 0, 2560, 1440) << QPoint(1800, 300) << QRect(830, 300, 962, 782);
        QTest::newRow("1920 x 1080: beside, narrowed to the room there")
            << QRect(0, 0, 1920, 1080) << QPoint(638, 296) << QRect(1289, 296, 631, 782);
        QTest::newRow("a second screen with a panel along its top")
            << QRect(1280, 30, 1280, 994) << QPoint(1598, 300) << QRect(1895, 242, 665, 782);
        QTest::newRow("the form at the screen's right edge")
            << QRect(0, 0, 1280, 1024) << QPoint(637, 100) << QRect(0, 100, 629, 782);
        QTest::newRow("800 x 600: right of the boxes still leaves the minimum")
            << QRect(0, 0, 800, 600) << QPoint(78, 56) << QRect(375, 0, 425, 600);
        // A 600 × 480 screen cannot hold even the minimum beside the controls.
        QTest::newRow("too narrow for that: the whole screen's width, over the column")
            << QRect(0, 0, 600, 480) << QPoint(0, 0) << QRect(0, 0, 600, 480);
    }
    void keepsTheParameterBoxesAndButtonsInSight() {
        QFETCH(QRect, screen);
        QFETCH(QPoint, form);
        QFETCH(QRect, preview);
        const QRect formFrame(form, QSize(643, 488));
        const QRect controls(form + QPoint(25, 37), QSize(264, 432));
        const QRect placed =
            app::PlacePreview(screen, formFrame, controls, QSize(962, 782), QSize(400, 400));
        QCOMPARE(placed, preview);
        QVERIFY(screen.contains(placed));
        // Not overlapping the controls is required only on screens at least 1280 wide.
        if (screen.width() >= 1280) QVERIFY(!placed.intersects(controls));
    }
};

QTEST_APPLESS_MAIN(PreviewPlacementTest)
#include "preview_placement_test.moc"
