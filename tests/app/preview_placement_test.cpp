#include "app/preview_placement.h"

#include <QtTest>

class PreviewPlacementTest : public QObject {
    Q_OBJECT

  private slots:
    // Every row: a 643 x 488 form frame whose G-code box starts 313 pixels right of and 21
    // below the frame's corner, and a preview of 962 x 662 preferred, 604 x 300 at least.
    void keepsTheProgramBoxInSight_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("form");
        QTest::addColumn<QRect>("preview");
        QTest::newRow("1280 x 800: over the parameter column, up to the G-code box")
            << QRect(0, 0, 1280, 800) << QPoint(318, 156) << QRect(0, 138, 623, 662);
        QTest::newRow("room on the right for the preferred size")
            << QRect(0, 0, 2560, 1440) << QPoint(200, 300) << QRect(851, 300, 962, 662);
        QTest::newRow("more room on the left")
            << QRect(0, 0, 2560, 1440) << QPoint(1800, 300) << QRect(830, 300, 962, 662);
        QTest::newRow("1920 x 1080: beside, narrowed to the room there")
            << QRect(0, 0, 1920, 1080) << QPoint(638, 296) << QRect(1289, 296, 631, 662);
        QTest::newRow("a second screen with a panel along its top")
            << QRect(1280, 30, 1280, 994) << QPoint(1598, 300) << QRect(1280, 300, 623, 662);
        QTest::newRow("too narrow for the minimum: over the box, and as high as the screen")
            << QRect(0, 0, 800, 600) << QPoint(78, 56) << QRect(0, 0, 604, 600);
    }
    void keepsTheProgramBoxInSight() {
        QFETCH(QRect, screen);
        QFETCH(QPoint, form);
        QFETCH(QRect, preview);
        const QRect formFrame(form, QSize(643, 488));
        const QRect programBox(form + QPoint(313, 21), QSize(312, 432));
        const QRect placed =
            app::PlacePreview(screen, formFrame, programBox, QSize(962, 662), QSize(604, 300));
        QCOMPARE(placed, preview);
        QVERIFY(screen.contains(placed));
        if (placed.width() > 604) QVERIFY(!placed.intersects(programBox));
    }
};

QTEST_APPLESS_MAIN(PreviewPlacementTest)
#include "preview_placement_test.moc"
