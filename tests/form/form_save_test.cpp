// The form's save road on real files: a fresh desktop folder per test, named 桌面, holding a
// folder "sub" and a folder in the place of "folder.txt"; the program box holds the reference
// program.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "form/form.h"
#include "form/messages.h"
#include "scripted_window.h"
#include "testing/files.h"
#include "testing/reference_programs.h"

namespace {

namespace fs = std::filesystem;
using form::Control;
using Names = std::vector<std::string>;

// "G代码" in the program's code page, as the name dialog gives it back when accepted unchanged.
const gcode::CodePageText kProposal = "G\xB4\xFA\xC2\xEB";

// Reinterprets the bytes as char8_t so the path reads them as UTF-8. It is used for expected file
// names holding Chinese characters.
fs::path FromUtf8(const char* utf8) {
    return std::u8string(reinterpret_cast<const char8_t*>(utf8));
}

// Gives each test a unique root in the temporary folder, with a desktop folder below it holding a
// folder "sub" and a folder named folder.txt. The program box is filled with the square reference
// program after start-up.
class FormSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
            const fs::path root = fs::temp_directory_path() / ("form-" + std::to_string(random()));
            if (fs::create_directory(root)) root_ = root;
        }
        ASSERT_FALSE(root_.empty());
        desktop_ = root_ / u8"桌面";
        fs::create_directories(desktop_ / "sub");
        // A folder in the place of folder.txt makes a save under the name "folder" fail.
        fs::create_directory(desktop_ / "folder.txt");
        window_.desktop = desktop_;
        window_.Attach(form_);
        form_.Start();
        window_.Box(Control::ProgramBox) = kSquareReferenceProgram;
    }

    void TearDown() override {
        // One test moves the working folder into root_. Moving it back out first means the tree
        // being removed is not the process's working folder.
        fs::current_path(fs::temp_directory_path());
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            // Gives the owner full permissions on every entry again, so a file or folder left
            // read-only does not block remove_all.
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        }
        fs::remove_all(root_);
    }

    // Saves once, the dialog answered with `answer`.
    void SaveAnswering(Answer answer) {
        window_.answers = {answer};
        form_.Save();
        // An empty answer queue plus no unanswered question means the save asked exactly once.
        EXPECT_TRUE(window_.answers.empty());
        EXPECT_EQ(window_.unansweredQuestions, 0);
    }

    // The desktop's entries, folders below it included, by UTF-8 path, sorted.
    Names DesktopEntries() const {
        Names names;
        for (const auto& entry : fs::recursive_directory_iterator(desktop_)) {
            // lexically_relative strips the desktop prefix. The generic form uses '/' on every
            // platform, so "sub/part.txt" matches on Windows too.
            const std::u8string name = entry.path().lexically_relative(desktop_).generic_u8string();
            names.emplace_back(name.begin(), name.end());
        }
        // Sorted because directory iteration order is unspecified.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The single message a failed save gives: the save-failed text and the path it tried.
    static std::vector<form::Message> SaveFailed(const fs::path& path) {
        return {{std::string(form::kSaveFailedMessage), path}};
    }

    fs::path root_;
    fs::path desktop_;
    ScriptedWindow window_;
    form::ProgramState state_;
    form::Form form_{window_, state_};
};

TEST(SavePathTest, HeaderExamples) {
    // Compared part by part: on Windows the separator added is a backslash.
    const fs::path desktop = u8"/home/op/桌面";
    EXPECT_EQ(form::SavePath(desktop, u8"G代码.txt"), fs::path(u8"/home/op/桌面/G代码.txt"));
    EXPECT_EQ(form::SavePath(u8"/home/op/桌面/", "a.txt"), fs::path(u8"/home/op/桌面/a.txt"));
    // A name starting with a separator is joined below the desktop, keeping the doubled separator.
    // path's operator/ would instead have replaced the desktop with "/sub/a.txt".
    EXPECT_EQ(form::SavePath(desktop, "/sub/a.txt"), fs::path(u8"/home/op/桌面//sub/a.txt"));
    // With no desktop, the name stands alone, relative to the working folder.
    EXPECT_EQ(form::SavePath("", "a.txt"), fs::path("a.txt"));
#ifndef _WIN32
    // path equality compares element by element and ignores repeated separators. Only the native
    // string shows the doubled one is really stored.
    EXPECT_EQ(form::SavePath(desktop, "/sub/a.txt").native(), "/home/op/桌面//sub/a.txt");
#endif
}

// Each typed name is in the program's code page, and each expected file is below the desktop in
// UTF-8. ".txt" is always appended, even to "abc.txt".
TEST_F(FormSaveTest, TheBoxIsSavedUnderTheNameAsTyped) {
    const Names before = {"folder.txt", "sub"};
    const struct {
        const char* name;
        gcode::CodePageText typed;
        const char* file;  // below the desktop, UTF-8
    } cases[] = {
        {"the proposal accepted unchanged", kProposal, "G代码.txt"},
        {"an extension stays part of the name", "abc.txt", "abc.txt.txt"},
        {"spaces are a name", "   ", "   .txt"},
        {"a separator leads into a subfolder", "sub/part", "sub/part.txt"},
        {"a leading separator stays below the desktop", "/sub/abs", "sub/abs.txt"},
        {"Chinese", "\xC1\xE3\xBC\xFE \xD2\xBB\xBA\xC5", "零件 一号.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so each case checks the single question its own save asked.
        window_.questions.clear();
        SaveAnswering({c.typed});
        const fs::path file = desktop_ / FromUtf8(c.file);
        EXPECT_EQ(Contents(file), kSquareReferenceProgram);
        EXPECT_EQ(window_.questions, Names{"请输入文件名|G代码"});
        EXPECT_TRUE(window_.messages.empty());
        EXPECT_EQ(state_.saveFileName, "");
        EXPECT_EQ(window_.defaultButton, Control::SaveButton);
        EXPECT_EQ(window_.Text(Control::ProgramBox), kSquareReferenceProgram);
        // Removing the file returns the desktop to its two starting entries. The check below
        // therefore catches any stray file, and any new folder such as "sub/sub".
        fs::remove(file);
        EXPECT_EQ(DesktopEntries(), before);
    }
}

// A cancelled dialog and an empty answer each still ask the question once. Since the box still
// holds a program, save stays the default.
TEST_F(FormSaveTest, ACancelledDialogOrAnEmptyNameWritesAndSaysNothing) {
    SaveAnswering({std::nullopt});
    SaveAnswering({""});
    EXPECT_EQ(window_.questions, (Names{"请输入文件名|G代码", "请输入文件名|G代码"}));
    EXPECT_TRUE(window_.messages.empty());
    EXPECT_EQ(DesktopEntries(), (Names{"folder.txt", "sub"}));
    EXPECT_EQ(window_.defaultButton, Control::SaveButton);
}

// An empty box gives the no-program message with an empty path, asks no name and hands the default
// role back to generate.
TEST_F(FormSaveTest, AnEmptyBoxIsReportedWithoutADialog) {
    window_.Box(Control::ProgramBox).clear();
    form_.Save();
    EXPECT_EQ(window_.messages,
              (std::vector<form::Message>{{std::string(form::kNoProgramMessage), {}}}));
    EXPECT_TRUE(window_.questions.empty());
    EXPECT_EQ(DesktopEntries(), (Names{"folder.txt", "sub"}));
    EXPECT_EQ(window_.defaultButton, Control::GenerateButton);
}

// Both saves accept the same proposal, so the second overwrites the arc program with the square
// one and no second file appears.
TEST_F(FormSaveTest, SavingAgainReplacesTheFileAndProposesTheSameName) {
    window_.Box(Control::ProgramBox) = kArcReferenceProgram;
    SaveAnswering({kProposal});
    window_.Box(Control::ProgramBox) = kSquareReferenceProgram;
    SaveAnswering({kProposal});
    EXPECT_EQ(Contents(desktop_ / u8"G代码.txt"), kSquareReferenceProgram);
    EXPECT_EQ(window_.questions, (Names{"请输入文件名|G代码", "请输入文件名|G代码"}));
    EXPECT_EQ(DesktopEntries(), (Names{"G代码.txt", "folder.txt", "sub"}));
}

TEST_F(FormSaveTest, WithoutADesktopTheFileGoesIntoTheCurrentFolder) {
    window_.desktop.clear();
    // TearDown moves the working folder back out before removing root_.
    fs::current_path(root_);
    SaveAnswering({"part"});
    EXPECT_EQ(Contents(root_ / "part.txt"), kSquareReferenceProgram);
    EXPECT_TRUE(window_.messages.empty());
}

TEST_F(FormSaveTest, AFailedSaveIsReportedWithItsPath) {
    const struct {
        const char* name;
        gcode::CodePageText typed;
        fs::path path;
    } cases[] = {
        {"a subfolder that does not exist", "missing/part", desktop_ / "missing/part.txt"},
        {"a folder in the file's place", "folder", desktop_ / "folder.txt"},
        {"a NUL in the name", gcode::CodePageText("a\0b", 3),
         desktop_.native() + fs::path::preferred_separator +
             fs::path::string_type{'a', '\0', 'b', '.', 't', 'x', 't'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_.messages.clear();
        SaveAnswering({c.typed});
        EXPECT_EQ(window_.messages, SaveFailed(c.path));
        // Native strings are compared as well, so an added, doubled or dropped separator or a lost
        // NUL is caught where path equality could miss it.
        EXPECT_EQ(window_.messages.at(0).file.native(), c.path.native());
        EXPECT_EQ(state_.saveFileName, "");
        EXPECT_EQ(window_.defaultButton, Control::SaveButton);
        EXPECT_EQ(DesktopEntries(), (Names{"folder.txt", "sub"}));
    }
    // With the desktop gone, the save fails on desktop_/part.txt.
    fs::remove_all(desktop_);
    window_.messages.clear();
    SaveAnswering({"part"});
    EXPECT_EQ(window_.messages, SaveFailed(desktop_ / "part.txt"));
    EXPECT_FALSE(fs::exists(desktop_));  // looked up, never created
}

// A read-only file keeps its old program; so, on Linux, does a file in a read-only folder.
// Root writes into both, so this runs as an unprivileged user.
TEST_F(FormSaveTest, ReadOnlyFilesAndFoldersKeepTheOldProgram) {
#ifndef _WIN32
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only files and folders";
#endif
    const fs::path file = desktop_ / "part.txt";
    Put(file, "old program");
    // With only owner read permission, the file cannot be opened for writing, so the old program
    // must survive.
    fs::permissions(file, fs::perms::owner_read);
    SaveAnswering({"part"});
    EXPECT_EQ(window_.messages, SaveFailed(file));
    EXPECT_EQ(Contents(file), "old program");

#ifndef _WIN32  // a Windows folder's read-only mark does not keep files out
    // The file is writable again, so the folder's missing write permission alone makes this second
    // save fail.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(desktop_, fs::perms::owner_read | fs::perms::owner_exec);
    window_.messages.clear();
    SaveAnswering({"part"});
    EXPECT_EQ(window_.messages, SaveFailed(file));
    EXPECT_EQ(Contents(file), "old program");
    // Restored here so DesktopEntries below can list the folder.
    fs::permissions(desktop_, fs::perms::owner_all);
#endif
    // Neither failed save leaves an extra entry on the desktop.
    EXPECT_EQ(DesktopEntries(), (Names{"folder.txt", "part.txt", "sub"}));
}

}  // namespace
