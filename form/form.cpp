#include "form/form.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <variant>

#include "gcode/contour_generator.h"
#include "gcode/messages.h"
#include "opening/program_file.h"
#include "saving/whole_file.h"

namespace form {

namespace {

// The control `step` places along the focus cycle from `from`, wrapping at both ends.
Control Along(Control from, int step) {
    const auto count = static_cast<std::ptrdiff_t>(kFocusCycle.size());
    const std::ptrdiff_t index =
        std::distance(kFocusCycle.begin(), std::find(kFocusCycle.begin(), kFocusCycle.end(), from));
    return kFocusCycle[static_cast<std::size_t>(((index + step) % count + count) % count)];
}

}  // namespace

Form::Form(View& view, ProgramState& state) : view_(view), state_(state) {}

void Form::Start() {
    UpdateDefaultButton();
    view_.MoveFocus(Control::LengthBox);
}

KeyOutcome Form::HandleWindowKey(Key key, Modifiers modifiers, Control focused) {
    if (modifiers.control || modifiers.alt) return KeyOutcome::PassedOn;
    if (key == Key::Tab) {
        view_.MoveFocus(Along(focused, modifiers.shift ? -1 : 1));
        return KeyOutcome::Taken;
    }
    if (modifiers.shift) return KeyOutcome::PassedOn;
    if (key == Key::Escape) {
        view_.Close();
        return KeyOutcome::Taken;
    }
    if (focused == Control::ProgramBox) return KeyOutcome::PassedOn;  // Enter breaks the line
    view_.PressButton(defaultButton_);
    return KeyOutcome::Taken;
}

void Form::Generate() {
    const auto box = [this](Control control) { return view_.ReadBox(control); };
    const gcode::GenerationOutcome outcome = gcode::GenerateContourProgram({
        box(Control::LengthBox),
        box(Control::WidthBox),
        box(Control::DepthBox),
        box(Control::StepDownBox),
        box(Control::ToolDiameterBox),
        box(Control::CornerRadiusBox),
    });
    if (std::holds_alternative<gcode::MissingInput>(outcome)) {
        view_.ShowMessage({std::string(gcode::kMissingInputMessage), {}});
    } else if (std::holds_alternative<gcode::TooManyPasses>(outcome)) {
        view_.ShowMessage({gcode::TooManyPassesMessage(), {}});
    } else {
        const gcode::Text& program = std::get<gcode::ContourProgram>(outcome).text;
        view_.ReplaceBox(Control::ProgramBox, program);
        unedited_ = FingerprintOf(program);
        openFile_.clear();
    }
    UpdateDefaultButton();
}

void Form::Save() {
    if (gcode::CompareText(view_.ReadBox(Control::ProgramBox), "") == 0) {
        view_.ShowMessage({std::string(gcode::kNoProgramMessage), {}});
    } else {
        // Whether the dialog was accepted shows in the name: it is empty when the dialog opens.
        view_.AskText(kFileNameQuestion, kProposedFileName, state_.saveFileName);
        if (gcode::CompareText(state_.saveFileName, "") != 0) {
            const std::filesystem::path path = SavePath(
                view_.DesktopFolder(),
                view_.FileSystemName(gcode::JoinTexts({state_.saveFileName, kFileNameEnding})));
            state_.saveFileName.clear();
            // The box is read again: whatever it holds now is what is saved.
            const gcode::Text program = view_.ReadBox(Control::ProgramBox);
            const saving::WriteResult result =
                saving::WriteWholeFile(path, gcode::TextToBytes(program));
            if (result.Succeeded()) {
                unedited_ = FingerprintOf(program);
            } else {
                view_.ShowMessage({std::string(gcode::kSaveFailedMessage), path});
            }
        }
    }
    UpdateDefaultButton();
}

bool Form::Open(const std::filesystem::path& path) {
    // Read first: a file that cannot be opened needs no question.
    opening::Opened opened = opening::ReadProgramFile(path);
    bool replaced = false;
    if (const auto* refusal = std::get_if<opening::Refusal>(&opened)) {
        view_.ShowMessage({std::string(opening::RefusalMessage(*refusal)), path});
    } else if (!EditedByHand() || view_.Confirm(kReplaceEditedQuestion)) {
        const gcode::Text& program = std::get<gcode::Text>(opened);
        view_.ReplaceBox(Control::ProgramBox, program);
        unedited_ = FingerprintOf(program);
        openFile_ = path;
        replaced = true;
    }
    UpdateDefaultButton();
    return replaced;
}

bool Form::EditedByHand() const {
    return FingerprintOf(view_.ReadBox(Control::ProgramBox)) != unedited_;
}

Form::Fingerprint Form::FingerprintOf(std::string_view text) {
    return {text.size(), std::hash<std::string_view>{}(text)};
}

void Form::UpdateDefaultButton() {
    // Only whether the box holds anything counts: a blank or a line break is a program.
    const bool empty = gcode::CompareText(view_.ReadBox(Control::ProgramBox), "") == 0;
    defaultButton_ = empty ? Control::GenerateButton : Control::SaveButton;
    view_.SetDefaultButton(defaultButton_);
}

std::filesystem::path SavePath(const std::filesystem::path& desktop,
                               const std::filesystem::path& fileName) {
    if (desktop.empty()) return fileName;
    std::filesystem::path path = desktop;
    if (desktop.has_filename()) path += std::filesystem::path::preferred_separator;
    path += fileName.native();  // concatenated: "/" would let an absolute name replace the folder
    return path;
}

}  // namespace form
