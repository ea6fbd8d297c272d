/*
 * Carries out the form's decisions through the window. Key presses become a focus move, a close, a
 * press of the default button, or a pass to the control. Generate, Save and Open each end by
 * making the default button follow the program box. When one of them puts or writes the box's
 * text, it records that text's fingerprint in unedited_, which EditedByHand compares with the box.
 * Open sets openFile_ and Generate clears it.
 */
#include "form/form.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <variant>

#include "form/messages.h"
#include "gcode/contour/contour_generator.h"
#include "opening/program_file.h"
#include "saving/whole_file.h"

namespace form {

namespace {

// The control `step` places along the focus cycle from `from`, wrapping at both ends.
Control Along(Control from, int step) {
    const auto count = static_cast<std::ptrdiff_t>(kFocusCycle.size());
    const std::ptrdiff_t index =
        std::distance(kFocusCycle.begin(), std::find(kFocusCycle.begin(), kFocusCycle.end(), from));
    // The first remainder keeps the sign of index + step, so count is added and the remainder
    // taken again: from index 0 with step -1, -1 % count is -1, and (-1 + count) % count is count
    // - 1, the last control.
    return kFocusCycle[static_cast<std::size_t>(((index + step) % count + count) % count)];
}

}  // namespace

Form::Form(Window& window, ProgramState& state) : window_(window), state_(state) {}

void Form::Start() {
    UpdateDefaultButton();
    window_.MoveFocus(Control::LengthBox);
}

KeyOutcome Form::HandleWindowKey(Key key, Modifiers modifiers, Control focused) {
    // Checked before Tab, so Ctrl+Tab and Alt+Tab reach the control.
    if (modifiers.control || modifiers.alt) return KeyOutcome::PassedOn;
    if (key == Key::Tab) {
        window_.MoveFocus(Along(focused, modifiers.shift ? -1 : 1));
        return KeyOutcome::Taken;
    }
    // Checked after Tab, so Shift+Tab still moves back while Shift+Enter and Shift+Esc are passed
    // on.
    if (modifiers.shift) return KeyOutcome::PassedOn;
    if (key == Key::Escape) {
        window_.Close();
        return KeyOutcome::Taken;
    }
    if (focused == Control::ProgramBox) return KeyOutcome::PassedOn;  // Enter breaks the line
    // Only Enter reaches here; the press runs Generate or Save before this returns.
    window_.PressButton(defaultButton_);
    return KeyOutcome::Taken;
}

void Form::Generate() {
    const auto box = [this](Control control) { return window_.ReadBox(control); };
    const gcode::GenerationOutcome outcome = gcode::GenerateContourProgram({
        box(Control::LengthBox),
        box(Control::WidthBox),
        box(Control::DepthBox),
        box(Control::StepDownBox),
        box(Control::ToolDiameterBox),
        box(Control::CornerRadiusBox),
    });
    // Either refusal leaves the box untouched, and the default button is then read back from the
    // box at the end.
    if (std::holds_alternative<gcode::MissingInput>(outcome)) {
        window_.ShowMessage({std::string(form::kMissingInputMessage), {}});
    } else if (std::holds_alternative<gcode::TooManyPasses>(outcome)) {
        window_.ShowMessage({form::TooManyPassesMessage(), {}});
    } else {
        const gcode::CodePageText& program = std::get<gcode::ContourProgram>(outcome).text;
        window_.ReplaceBox(Control::ProgramBox, program);
        unedited_ = FingerprintOf(program);
        // The box no longer holds an opened file, so OpenFile turns empty.
        openFile_.clear();
        UpdateDefaultButton(program);
        // Skips the read-back below, since the program's text is already at hand.
        return;
    }
    UpdateDefaultButton();
}

void Form::Save() {
    if (gcode::CompareText(window_.ReadBox(Control::ProgramBox), "") == 0) {
        window_.ShowMessage({std::string(form::kNoProgramMessage), {}});
    } else {
        // Whether the dialog was accepted shows in the name: it is empty when the dialog opens.
        window_.AskText(kFileNameQuestion, kProposedFileName, state_.saveFileName);
        if (gcode::CompareText(state_.saveFileName, "") != 0) {
            const std::filesystem::path path = SavePath(
                window_.DesktopFolder(),
                window_.FileSystemName(gcode::JoinTexts({state_.saveFileName, kFileNameEnding})));
            // Emptied at once, so ProgramState's rule holds and the next dialog's outcome shows in
            // it again.
            state_.saveFileName.clear();
            // The box is read again: whatever it holds now is what is saved.
            const gcode::CodePageText program = window_.ReadBox(Control::ProgramBox);
            const saving::WriteResult result =
                saving::WriteWholeFile(path, gcode::TextToBytes(program));
            // Only a written file counts as unedited; after a failure, a hand edit still makes
            // Open ask.
            if (result.Succeeded()) {
                unedited_ = FingerprintOf(program);
            } else {
                window_.ShowMessage({std::string(form::kSaveFailedMessage), path});
            }
        }
    }
    UpdateDefaultButton();
}

bool Form::Open(const std::filesystem::path& path) {
    // Read first: a file that cannot be opened needs no question.
    opening::Opened opened = opening::ReadProgramFile(path);
    if (const auto* refusal = std::get_if<opening::Refusal>(&opened)) {
        window_.ShowMessage({std::string(opening::RefusalMessage(*refusal)), path});
    } else if (!EditedByHand() || window_.Confirm(kReplaceEditedQuestion)) {
        const gcode::CodePageText& program = std::get<gcode::CodePageText>(opened);
        window_.ReplaceBox(Control::ProgramBox, program);
        unedited_ = FingerprintOf(program);
        openFile_ = path;
        UpdateDefaultButton(program);
        return true;
    }
    UpdateDefaultButton();
    return false;
}

bool Form::EditedByHand() const {
    // unedited_ starts as the fingerprint of "", so before any Generate, Open or Save, any text in
    // the box counts as an edit.
    return FingerprintOf(window_.ReadBox(Control::ProgramBox)) != unedited_;
}

Form::Fingerprint Form::FingerprintOf(std::string_view text) {
    return {text.size(), std::hash<std::string_view>{}(text)};
}

void Form::UpdateDefaultButton() {
    UpdateDefaultButton(window_.ReadBox(Control::ProgramBox));
}

void Form::UpdateDefaultButton(std::string_view boxText) {
    // Only whether the box holds anything counts: a blank or a line break is a program.
    const bool empty = gcode::CompareText(boxText, "") == 0;
    defaultButton_ = empty ? Control::GenerateButton : Control::SaveButton;
    window_.SetDefaultButton(defaultButton_);
}

std::filesystem::path SavePath(const std::filesystem::path& desktop,
                               const std::filesystem::path& fileName) {
    if (desktop.empty()) return fileName;
    std::filesystem::path path = desktop;
    // A desktop ending in a separator has no file name, so no separator is added: "/home/op/桌面/"
    // stays as it is.
    if (desktop.has_filename()) path += std::filesystem::path::preferred_separator;
    path += fileName.native();  // concatenated: "/" would let an absolute name replace the folder
    return path;
}

}  // namespace form
