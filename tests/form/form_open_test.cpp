// The form's open road on real files: what the box gets, what a refused file says, and the
// question before a program edited by hand is replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "form/form.h"
#include "opening/program_file.h"
#include "scripted_window.h"
#include "testing/files.h"

namespace {

namespace fs = std::filesystem;
using form::Control;

// Before each test, builds a fresh temporary folder holding part.nc with LF line ends and
// other.ngc with CRLF line ends. It points the scripted window's desktop there and starts the
// form.
class FormOpenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        // create_directory returns false when the random name already exists, so up to 100 names
        // are tried. The loop stops once folder_ is set.
        for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
            const fs::path folder =
                fs::temp_directory_path() / ("open-" + std::to_string(random()));
            if (fs::create_directory(folder)) folder_ = folder;
        }
        // An assertion, so a test never runs against an empty folder_ path.
        ASSERT_FALSE(folder_.empty());
        part_ = folder_ / "part.nc";
        other_ = folder_ / "other.ngc";
        Put(part_, "G0 X1\nM30\n");
        Put(other_, "G0 X2\r\nM30\r\n");
        view_.desktop = folder_;
        view_.Attach(form_);
        form_.Start();
    }
    // Removes the folder with every file a test added to it.
    void TearDown() override { fs::remove_all(folder_); }

    std::string Box() const { return view_.Text(Control::ProgramBox); }

    fs::path folder_;
    fs::path part_;
    fs::path other_;
    ScriptedWindow view_;
    form::ProgramState state_;
    // Members are built in declaration order, so view_ and state_ exist before form_ receives
    // them.
    form::Form form_{view_, state_};
};

TEST_F(FormOpenTest, TheFileReplacesTheBoxAndTheDefaultButtonFollows) {
    EXPECT_TRUE(form_.Open(part_));
    // Although part.nc has LF line ends, the box holds its lines ending in CRLF.
    EXPECT_EQ(Box(), "G0 X1\r\nM30\r\n");
    // Once the box holds a program, Enter's default role belongs to the save button.
    EXPECT_EQ(view_.defaultButton, Control::SaveButton);
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_TRUE(view_.confirmQuestions.empty());  // an empty box loses nothing
    EXPECT_FALSE(form_.EditedByHand());
    // The form remembers which file the box came from.
    EXPECT_EQ(form_.OpenFile(), part_);
}

// The box holds typed text, so a question would be due if any of these opens got as far as
// replacing it.
TEST_F(FormOpenTest, ARefusedFileSaysWhyWithItsPathAndKeepsTheBox) {
    view_.Box(Control::ProgramBox) = "G0 X9 (typed)";
    const struct {
        const char* name;
        std::string bytes;
        opening::Refusal refusal;
    } cases[] = {
        {"binary.nc", std::string("G0\0X1", 5), opening::Refusal::HoldsNul},
        {"latin1.nc", "(caf\xE9 \xFF)", opening::Refusal::NotText},
    };
    for (const auto& c : cases) {
        const fs::path path = folder_ / c.name;
        Put(path, c.bytes);
        // Cleared per case so the size check counts only this file's message.
        view_.messages.clear();
        EXPECT_FALSE(form_.Open(path)) << c.name;
        ASSERT_EQ(view_.messages.size(), 1u) << c.name;
        EXPECT_EQ(view_.messages[0],
                  (form::Message{std::string(opening::RefusalMessage(c.refusal)), path}));
    }
    view_.messages.clear();
    // A path with no file behind it is refused as Unreadable, again naming the path.
    EXPECT_FALSE(form_.Open(folder_ / "missing.nc"));
    EXPECT_EQ(view_.messages,
              (std::vector<form::Message>{
                  {std::string(opening::RefusalMessage(opening::Refusal::Unreadable)),
                   folder_ / "missing.nc"}}));
    EXPECT_EQ(Box(), "G0 X9 (typed)");
    EXPECT_EQ(form_.OpenFile(), fs::path());
    EXPECT_TRUE(view_.confirmQuestions.empty());  // nothing to replace it with: no question
    EXPECT_EQ(view_.replacements, 0);
}

// Opens a file, types a line after it, then tries to open another file twice with scripted
// answers.
TEST_F(FormOpenTest, AHandEditIsReplacedOnlyWhenTheUserContinues) {
    ASSERT_TRUE(form_.Open(part_));
    view_.Box(Control::ProgramBox) += "G1 X5 F100\r\n";  // typed
    EXPECT_TRUE(form_.EditedByHand());

    // The confirmation is declined, so Open returns false and the typed line stays.
    view_.confirmations = {false};
    EXPECT_FALSE(form_.Open(other_));
    EXPECT_EQ(Box(), "G0 X1\r\nM30\r\nG1 X5 F100\r\n");
    EXPECT_EQ(view_.confirmQuestions,
              std::vector<std::string>{std::string(form::kReplaceEditedQuestion)});

    view_.confirmations = {true};
    // Accepted this time: the box takes other.ngc, whose CRLF lines arrive as they are.
    EXPECT_TRUE(form_.Open(other_));
    EXPECT_EQ(Box(), "G0 X2\r\nM30\r\n");
    // The second open asked again, so the count reaches two.
    EXPECT_EQ(view_.confirmQuestions.size(), 2u);
}

// What counts as "since": the last generate, open or a save that succeeded; an edit undone by
// hand is no edit.
TEST_F(FormOpenTest, GenerateOpenAndSaveEachLeaveTheBoxUnedited) {
    // Opens part_ with a yes queued, and reports whether a question was asked by comparing the
    // question count before and after.
    const auto openAsks = [this] {
        const std::size_t before = view_.confirmQuestions.size();
        view_.confirmations = {true};
        EXPECT_TRUE(form_.Open(part_));
        return view_.confirmQuestions.size() > before;
    };
    // Even the start-up box counts as edited once anything is typed into it.
    view_.Box(Control::ProgramBox) = "x";
    EXPECT_TRUE(openAsks()) << "typed into the empty box at start-up";
    EXPECT_FALSE(openAsks()) << "just opened";

    view_.Box(Control::LengthBox) = "100";
    view_.Box(Control::WidthBox) = "60";
    view_.Box(Control::DepthBox) = "1";
    form_.Generate();
    // Generating detaches the box from part_, so OpenFile is empty again.
    EXPECT_EQ(form_.OpenFile(), fs::path()) << "the box holds no file's program now";
    EXPECT_FALSE(openAsks()) << "just generated";

    view_.Box(Control::ProgramBox) += "G0 X3\r\n";
    // The desktop is folder_ and .txt is added to the typed name. The box holds part.nc, reopened
    // by the previous check, plus the line typed just above.
    view_.answers = {Answer{"saved"}};
    form_.Save();
    ASSERT_EQ(Contents(folder_ / "saved.txt"), "G0 X1\r\nM30\r\nG0 X3\r\n");
    EXPECT_FALSE(openAsks()) << "just saved";

    view_.Box(Control::ProgramBox) += "G0 X3\r\n";
    // "G0 X3\r\n" is 7 characters, so this resize removes exactly the line just appended. The box
    // is back to the saved text.
    view_.Box(Control::ProgramBox).resize(view_.Box(Control::ProgramBox).size() - 7);
    EXPECT_FALSE(openAsks()) << "an edit undone";

    view_.Box(Control::ProgramBox) += " ";
    view_.answers = {Answer{"sub/none"}};  // a folder that does not exist: the save fails
    form_.Save();
    EXPECT_TRUE(openAsks()) << "a failed save saved nothing";
}

}  // namespace
