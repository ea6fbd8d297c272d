// Test support for the window tests: the main window with a program state of its own, made and
// shown afresh for each test, and its controls found by their names. A test class derives from
// QObject first and from FormUnderTest second, opens the form in init() and closes it in
// cleanup().
#pragma once

#include <QApplication>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <memory>

#include "app/main_window.h"

class FormUnderTest {
  protected:
    // Makes the window, shows it centred and makes it the active window; false when it never
    // becomes active.
    bool OpenForm() {
        state_ = std::make_unique<app::ProgramState>();
        window_ = std::make_unique<app::MainWindow>(*state_);
        window_->ShowCentred();
        QApplication::setActiveWindow(window_.get());
        return QTest::qWaitForWindowActive(window_.get());
    }
    void CloseForm() { window_.reset(); }

    // The control of that name; a missing one ends the test run, as no test can go on.
    template <typename T>
    T* Control(const QString& name) {
        auto* control = window_->findChild<T*>(name);
        if (control == nullptr) qFatal("no control %s", qPrintable(name));
        return control;
    }
    QPlainTextEdit* ProgramBox() { return Control<QPlainTextEdit>("编辑框G代码"); }

    std::unique_ptr<app::ProgramState> state_;
    std::unique_ptr<app::MainWindow> window_;
};
