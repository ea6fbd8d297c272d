#include "app/screen_centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace app {

namespace {

QRect PrimaryScreen() {
    return QGuiApplication::primaryScreen()->geometry();
}

// Watches the window's QWindow until it is first exposed: by then the window manager has put
// its frame around it and published the frame's margins, and nothing is painted yet.
class FrameCentring : public QObject {
    Q_OBJECT

  public:
    explicit FrameCentring(QWidget& window) : QObject(&window), window_(window) {
        window_.windowHandle()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWindow* handle = window_.windowHandle();
        if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
            handle->removeEventFilter(this);
            const QSize frame = handle->size().grownBy(handle->frameMargins());
            handle->setFramePosition(CentredTopLeft(PrimaryScreen(), frame));
            deleteLater();
        }
        return false;
    }

  private:
    QWidget& window_;
};

}  // namespace

QPoint CentredTopLeft(const QRect& screen, const QSize& frame) {
    return {screen.x() + (screen.width() - frame.width()) / 2,
            screen.y() + (screen.height() - frame.height()) / 2};
}

void CentreOnPrimaryScreen(QWidget& window) {
    window.winId();  // the native window, still hidden, so that its exposure can be watched
    window.move(CentredTopLeft(PrimaryScreen(), window.size()));
    new FrameCentring(window);
}

}  // namespace app

#include "screen_centring.moc"
