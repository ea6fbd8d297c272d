// Test support for the window tests: answers the modal dialogs that appear, as a person would,
// and types Chinese through an input method.
#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

// Answers the modal dialogs that appear, one action each and in order, once a dialog's own
// event loop has shown it and the window system has made it the active window with the focus
// inside it, as a person sees it before typing. A dialog beyond the script, one that never
// gets the focus, and one that its action leaves open (a failed QVERIFY inside the action
// returns early), is noted as unexpected and closed, so that a test never hangs on it.
class ModalScript {
  public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalScript(std::vector<Action> actions) : actions_(std::move(actions)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }

    // The titles of the dialogs that no action was left for, and "<title> (left open)" for
    // those that their action did not end.
    const QStringList& Unexpected() const { return unexpected_; }
    bool AllAnswered() const { return next_ == actions_.size(); }

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal == answered_) return;
        answered_ = modal;
        if (next_ >= actions_.size()) {
            unexpected_ << modal->windowTitle();
            modal->close();
            return;
        }
        const QString title = modal->windowTitle();
        // On a busy machine the window system activates a dialog a while after showing it;
        // keys sent before then, and a look at the focus, would miss it.
        const auto focusedOrGone = [this] {
            if (answered_ == nullptr || !answered_->isVisible()) return true;
            QWidget* focus = QApplication::focusWidget();
            return answered_->isActiveWindow() && focus != nullptr &&
                   (focus == answered_ || answered_->isAncestorOf(focus));
        };
        if (!QTest::qWaitFor(focusedOrGone, kFocusMs)) {
            unexpected_ << answered_->windowTitle() + QStringLiteral(" (never focused)");
            answered_->close();
            return;
        }
        if (answered_ == nullptr || !answered_->isVisible()) {
            unexpected_ << title + QStringLiteral(" (ended before its answer)");
            return;
        }
        actions_[next_++](modal);
        // The dialog may end a moment after the action: a mnemonic such as Alt+O animates the
        // button's click before it clicks.
        const bool ended = QTest::qWaitFor(
            [this] { return answered_ == nullptr || !answered_->isVisible(); }, kEndingMs);
        if (!ended) {
            unexpected_ << answered_->windowTitle() + QStringLiteral(" (left open)");
            answered_->close();
        }
    }

    static constexpr int kFocusMs = 10000;
    static constexpr int kEndingMs = 10000;

    std::vector<Action> actions_;
    std::size_t next_ = 0;
    QPointer<QWidget> answered_;
    QStringList unexpected_;
    QTimer timer_;
};

// Text committed by an input method, as Chinese is typed.
inline void TypeThroughInputMethod(QWidget* widget, const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}
