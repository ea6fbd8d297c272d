// Saving through the window, as a person does it: 按钮2, a name in the dialog, Enter; with a
// temporary home whose desktop folder is named by its XDG configuration. What the Qt window adds
// to the form's save rules: its dialog and keys, the box's text in the Chinese code page, the
// desktop the platform names. The rules themselves, and the faults of real disks, are tested on
// the form and the file writer.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "testing/form_under_test.h"
#include "testing/modal_script.h"
#include "testing/reference_programs.h"

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class SaveTest : public QObject, public FormUnderTest {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home_;
    QString desktop_;
    QStringList offeredNames_;  // what the name dialog proposed, call by call
    QStringList messages_;

    QPushButton* Button(const char* name) { return Control<QPushButton>(name); }

    void Generate(const char* cornerRadius = "0", const char* depth = "1") {
        const char* texts[] = {"100", "60", depth, "0.5", "6"};
        const char* names[] = {"编辑框长", "编辑框宽", "编辑框高", "编辑框下刀", "编辑框刀径"};
        for (int i = 0; i < 5; ++i) window_->findChild<QLineEdit*>(names[i])->setText(texts[i]);
        window_->findChild<QLineEdit*>("编辑框弧径")->setText(cornerRadius);
        Button("按钮1")->click();
    }

    ModalScript::Action NoteMessage() {
        return [this](QWidget* modal) {
            messages_ << qobject_cast<QMessageBox*>(modal)->text();
            QTest::keyClick(modal, Qt::Key_Escape);
        };
    }

    // Answers the name dialog: nullptr accepts the proposal, otherwise the name replaces it.
    ModalScript::Action TypeName(const QString* name, Qt::Key finish = Qt::Key_Return) {
        return [this, name, finish](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>();
            offeredNames_ << edit->text();
            if (name != nullptr) {
                if (name->isEmpty()) {
                    QTest::keyClick(edit, Qt::Key_Delete);
                } else {
                    TypeThroughInputMethod(edit, *name);
                }
            }
            QTest::keyClick(edit, finish);
        };
    }

    // 按钮2 with the given dialog answers; fails on any dialog not expected.
    void Save(std::vector<ModalScript::Action> answers) {
        ModalScript script(std::move(answers));
        Button("按钮2")->click();
        QVERIFY(script.AllAnswered());
        QCOMPARE(script.Unexpected(), QStringList());
    }
    void SaveAs(const QString& name) { Save({TypeName(&name)}); }

    // Answers the name dialog by pasting `name` over the proposal.
    ModalScript::Action PasteName(const QString& name) {
        return [name](QWidget* modal) {
            QGuiApplication::clipboard()->setText(name);
            auto* edit = modal->findChild<QLineEdit*>();
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Return);
        };
    }

    QStringList DesktopEntries() const {
        return QDir(desktop_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

  private slots:
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        const QString home = home_->path();
        QDir(home).mkpath(".config");
        QFile dirs(home + "/.config/user-dirs.dirs");
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
        dirs.close();
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
        desktop_ = home + "/桌面";
        QVERIFY(QDir(home).mkdir("桌面"));
        offeredNames_.clear();
        messages_.clear();

        QVERIFY(OpenForm());
    }

    void cleanup() {
        CloseForm();
        home_.reset();
    }

    void savesTheReferenceProgramsByteForByte() {
        Generate("0");
        Save({TypeName(nullptr)});  // the proposed name, accepted at once
        QCOMPARE(offeredNames_, QStringList{"G代码"});
        const QByteArray square = Contents(desktop_ + "/G代码.txt");
        QCOMPARE(square, QByteArray(kSquareReferenceProgram));
        QCOMPARE(square.size(), 237);
        QVERIFY(square.startsWith("O2017") && square.endsWith("\r\nM30\r\n%"));
        // The name on disk is UTF-8, as a file manager shows it.
        QVERIFY(
            std::filesystem::exists(std::filesystem::path(QFile::encodeName(desktop_).constData()) /
                                    "G\xE4\xBB\xA3\xE7\xA0\x81.txt"));

        Generate("10");
        SaveAs("arcs");
        const QByteArray arcs = Contents(desktop_ + "/arcs.txt");
        QCOMPARE(arcs.size(), 374);
        QCOMPARE(arcs, QByteArray(window_->ProgramText().c_str()));
        // The dialog proposes "G代码" again after every save, and nothing is reported.
        QCOMPARE(offeredNames_, (QStringList{"G代码", "G代码"}));
        QVERIFY(messages_.isEmpty());
        QVERIFY(Button("按钮2")->isDefault());
        QCOMPARE(window_->ProgramText(), gcode::CodePageText(arcs.constData()));
    }

    void cancelOrAnEmptyNameWritesAndSaysNothing() {
        Generate();
        const QString edited = "edited";
        Save({TypeName(&edited, Qt::Key_Escape)});
        const QString empty;
        Save({TypeName(&empty)});
        QCOMPARE(DesktopEntries(), QStringList());
        QVERIFY(messages_.isEmpty());
        QVERIFY(Button("按钮2")->isDefault());
        QCOMPARE(state_->saveFileName, gcode::CodePageText());
    }

    void savesTheBoxAsEditedInTheChineseCodePage() {
        Generate();
        ProgramBox()->setFocus();
        ProgramBox()->moveCursor(QTextCursor::End);
        QTest::keyClick(ProgramBox(), Qt::Key_Return);
        TypeThroughInputMethod(ProgramBox(), QStringLiteral("注释 \U0001F600"));
        SaveAs("edited");
        const QByteArray expected = QByteArray(kSquareReferenceProgram) +
                                    "\r\n\xD7\xA2\xCA\xCD \x94\x39\xFC\x36";  // 注释, then 😀
        QCOMPARE(Contents(desktop_ + "/edited.txt"), expected);
    }

    // The desktop as the platform names it, missing: the message names the path, and the folder
    // is looked up, never created.
    void aMissingDesktopIsReportedWithItsPath() {
        QVERIFY(QDir(desktop_).removeRecursively());
        Generate();
        const QString name = "part";
        Save({TypeName(&name), NoteMessage()});
        QCOMPARE(messages_, QStringList{"保存失败：" + desktop_ + "/part.txt"});
        QVERIFY(!QDir(desktop_).exists());
        QVERIFY(Button("按钮2")->isDefault());
        // The next save proposes "G代码" again.
        Save({TypeName(nullptr, Qt::Key_Escape)});
        QCOMPARE(offeredNames_.last(), QStringLiteral("G代码"));
    }

    void aPastedNulIsReportedAndNothingWritten() {
        Generate();
        const QString name = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
        Save({PasteName(name), NoteMessage()});
        QCOMPARE(messages_, QStringList{"保存失败：" + desktop_ + "/" + name + ".txt"});
        QCOMPARE(DesktopEntries(), QStringList());
    }
};

QTEST_MAIN(SaveTest)
#include "window_save_test.moc"
