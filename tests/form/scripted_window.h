// Test support for the form: a form::Window without a toolkit. The boxes are texts, the focus and
// the default button are values, keys arrive at the control that has the focus as a person's
// do, a pressed button runs the form's road as a window's button does, and the name dialog
// answers from a script. Everything the form shows or asks is noted for the test to check.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <array>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "form/form.h"

namespace form {

// How a failed expectation shows a message: its words, then the path it names.
inline void PrintTo(const Message& message, std::ostream* out) {
    *out << '"' << message.text << "\" " << message.file;
}

}  // namespace form

// One key as a person presses it.
struct Press {
    form::Key key;
    form::Modifiers modifiers{};
};
inline constexpr Press kTab{form::Key::Tab};
inline constexpr Press kShiftTab{form::Key::Tab, {.shift = true}};
inline constexpr Press kEnter{form::Key::Enter};
inline constexpr Press kEscape{form::Key::Escape};

// The name typed into the dialog, or a cancelled dialog.
struct Answer {
    std::optional<gcode::CodePageText> typed;  // none: cancelled
};

// The file system's spelling of a GB18030 text, as a window gives it: UTF-8 bytes on Linux,
// UTF-16 on Windows (code page 936, which wine has, agrees with GB18030 on every name here).
inline std::filesystem::path NativeName(const gcode::CodePageText& text) {
#ifdef _WIN32
    const int length = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(936, 0, text.data(), length, wide.data(), length)));
    return wide;
#else
    const iconv_t converter = iconv_open("UTF-8", "GB18030");
    std::string utf8(text.size() * 2, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = utf8.data();
    std::size_t outLeft = utf8.size();
    iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    utf8.resize(utf8.size() - outLeft);
    return utf8;
#endif
}

class ScriptedWindow : public form::Window {
  public:
    // The boxes hold their first texts (plain ASCII, so the same bytes as CodePageText).
    ScriptedWindow() {
        for (const form::ControlSpec& row : form::kControls) {
            if (row.control) Box(*row.control) = gcode::CodePageText(row.firstText);
        }
    }

    // The form that the buttons' presses run; set once the form exists.
    void Attach(form::Form& form) { form_ = &form; }

    // A key pressed while the focused control has the focus; what the form did with it.
    form::KeyOutcome Type(Press press) {
        return form_->HandleWindowKey(press.key, press.modifiers, focus);
    }

    gcode::CodePageText& Box(form::Control box) { return boxes_[static_cast<std::size_t>(box)]; }
    const gcode::CodePageText& Text(form::Control box) const {
        return boxes_[static_cast<std::size_t>(box)];
    }

    // Dialog answers, used one per AskText call; a call beyond them is cancelled and noted.
    std::deque<Answer> answers;
    std::filesystem::path desktop;
    // Answers to Confirm, one per call; a call beyond them is answered "cancel".
    std::deque<bool> confirmations;

    // What the form did.
    form::Control focus = form::Control::LengthBox;  // nothing has moved it yet
    std::optional<form::Control> defaultButton;
    std::vector<form::Control> pressed;
    std::vector<form::Message> messages;
    std::vector<std::string> questions;         // "title|initial" of every AskText call
    std::vector<std::string> confirmQuestions;  // every Confirm call's question
    int unansweredQuestions = 0;
    int replacements = 0;
    bool closed = false;

  private:
    gcode::CodePageText ReadBox(form::Control box) const override { return Text(box); }
    void ReplaceBox(form::Control box, const gcode::CodePageText& text) override {
        Box(box) = text;
        ++replacements;
    }
    void MoveFocus(form::Control control) override { focus = control; }
    void SetDefaultButton(form::Control button) override { defaultButton = button; }
    void PressButton(form::Control button) override {
        pressed.push_back(button);
        if (button == form::Control::GenerateButton) form_->Generate();
        if (button == form::Control::SaveButton) form_->Save();
    }
    void ShowMessage(const form::Message& message) override { messages.push_back(message); }
    bool AskText(std::string_view title, std::string_view initial,
                 gcode::CodePageText& target) override {
        questions.push_back(std::string(title) + "|" + std::string(initial));
        if (answers.empty()) {
            ++unansweredQuestions;
            return false;
        }
        const Answer answer = answers.front();
        answers.pop_front();
        if (!answer.typed) return false;
        target = *answer.typed;
        return true;
    }
    bool Confirm(std::string_view question) override {
        confirmQuestions.emplace_back(question);
        if (confirmations.empty()) return false;
        const bool answer = confirmations.front();
        confirmations.pop_front();
        return answer;
    }
    std::filesystem::path DesktopFolder() const override { return desktop; }
    std::filesystem::path FileSystemName(const gcode::CodePageText& name) const override {
        return NativeName(name);
    }
    void Close() override { closed = true; }

    std::array<gcode::CodePageText, form::kControlCount> boxes_{};
    form::Form* form_ = nullptr;
};
