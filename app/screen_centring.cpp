#include "app/screen_centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace app {

namespace {

using FrameRule = std::function<QRect(const QMargins&)>;

// Puts the window's client area where `frame` says, given the frame's margins.
void Apply(QWidget& window, const QRect& frame, const QMargins& margins) {
    const QSize client = frame.size().shrunkBy(margins);
    if (client != window.size()) window.resize(client);
    window.windowHandle()->setFramePosition(frame.topLeft());
}

// Watches the window's QWindow until it is first exposed: by then the window manager has put
// its frame around it and published the frame's margins, and nothing is painted yet.
class FramePlacement : public QObject {
    Q_OBJECT

  public:
    FramePlacement(QWidget& window, FrameRule place)
        : QObject(&window), window_(window), place_(std::move(place)) {
        window_.windowHandle()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWindow* handle = window_.windowHandle();
        if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
            handle->removeEventFilter(this);
            const QMargins margins = handle->frameMargins();
            Apply(window_, place_(margins), margins);
            deleteLater();
        }
        return false;
    }

  private:
    QWidget& window_;
    FrameRule place_;
};

}  // namespace

QPoint CentredTopLeft(const QRect& screen, const QSize& frame) {
    return {screen.x() + (screen.width() - frame.width()) / 2,
            screen.y() + (screen.height() - frame.height()) / 2};
}

void PlaceFrame(QWidget& window, FrameRule place) {
    window.winId();  // the native window, still hidden, so that its exposure can be watched
    const QRect frame = place(QMargins());
    window.resize(frame.size());
    window.move(frame.topLeft());
    new FramePlacement(window, std::move(place));
}

void CentreOnPrimaryScreen(QWidget& window) {
    PlaceFrame(window, [&window](const QMargins& margins) {
        const QSize frame = window.size().grownBy(margins);
        return QRect(CentredTopLeft(QGuiApplication::primaryScreen()->geometry(), frame), frame);
    });
}

}  // namespace app

#include "screen_centring.moc"
