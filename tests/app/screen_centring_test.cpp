/*
 * Checks CentredTopLeft: the screen's own top-left plus half of what the screen leaves over on
 * each axis. For 1280 × 800 and a 629 × 470 frame, the result is (325, 165).
 */
#include "app/screen_centring.h"

#include <QtTest>

class ScreenCentringTest : public QObject {
    Q_OBJECT

  private slots:
    void centresTheFrame_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("629 x 470 frame on 1280 x 800")
            << QRect(0, 0, 1280, 800) << QSize(629, 470) << QPoint(325, 165);
        // (1920 − 643) / 2 = 638.5 gives 638, and (1080 − 487) / 2 = 296.5 gives 296.
        QTest::newRow("odd leftovers are halved downward")
            << QRect(0, 0, 1920, 1080) << QSize(643, 487) << QPoint(638, 296);
        // 1920 + (1280 − 643) / 2 = 2238 and 100 + (1024 − 488) / 2 = 368.
        QTest::newRow("a screen that does not start at the origin")
            << QRect(1920, 100, 1280, 1024) << QSize(643, 488) << QPoint(2238, 368);
        // (800 − 1001) / 2 = −100.5 gives −100, and (600 − 703) / 2 = −51.5 gives −51.
        QTest::newRow("a frame larger than the screen, halved toward zero")
            << QRect(0, 0, 800, 600) << QSize(1001, 703) << QPoint(-100, -51);
    }

    void centresTheFrame() {
        QFETCH(QRect, screen);
        QFETCH(QSize, frame);
        QFETCH(QPoint, topLeft);
        QCOMPARE(app::CentredTopLeft(screen, frame), topLeft);
    }
};

QTEST_APPLESS_MAIN(ScreenCentringTest)
#include "screen_centring_test.moc"
