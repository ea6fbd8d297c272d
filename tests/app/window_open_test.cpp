// Opening a program file in the window as a person does: Ctrl+O through the file dialog, a file
// dropped on the window or on the G-code box, the question before a hand edit is replaced, the
// message for a file that is not text, the preview's title, and the file dialog in Chinese.
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "app/main_window.h"
#include "app/qt_texts.h"
#include "app/text_codec.h"
#include "app/toolpath_preview.h"
#include "testing/files.h"
#include "testing/form_under_test.h"
#include "testing/modal_script.h"

namespace {

// A CAM-like program in UTF-8 with a Chinese comment and LF line ends.
constexpr char kPart[] = "(零件)\nG0 X0 Y0 Z5\nG1 Z-1 F100\nG1 X10\nM30\n";
// The same, as the box holds it (GB18030, CR LF).
constexpr char kPartInBox[] =
    "(\xC1\xE3\xBC\xFE)\r\nG0 X0 Y0 Z5\r\nG1 Z-1 F100\r\nG1 X10\r\nM30\r\n";

}  // namespace

class WindowOpenTest : public QObject, public FormUnderTest {
    Q_OBJECT

    QString Write(const QString& name, std::string_view bytes) {
        const QString path = folder_.filePath(name);
        Put(QFile::encodeName(path).toStdString(), bytes);
        return path;
    }

    // Drops the file on `target` as a file manager does: the drag enters, then drops.
    static void Drop(QWidget* target, const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
    }

    // Answers a message or question box by the button of that object name and keeps its text.
    ModalScript::Action Answer(const QString& button, QString* text) {
        return [button, text](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            *text = box->windowTitle() + "|" + box->text();
            if (button.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->findChild<QPushButton*>(button)->click();
            }
        };
    }

    std::string Box() { return window_->ProgramText(); }

    QTemporaryDir folder_;

  private slots:
    void init() {
        QVERIFY(folder_.isValid());
        QVERIFY(OpenForm());
    }
    void cleanup() { CloseForm(); }

    void ctrlOOpensTheChosenFileThroughTheDialog() {
        const QString path = Write("零件.nc", kPart);
        QStringList filters;
        {
            ModalScript script({[&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog != nullptr);
                filters = dialog->nameFilters();
                // The path typed into the name box, then Enter.
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(name != nullptr);
                name->setText(path);
                QTest::keyClick(name, Qt::Key_Return);
            }});
            QTest::keyClick(ProgramBox(), Qt::Key_O, Qt::ControlModifier);
            QVERIFY(script.AllAnswered());
            QVERIFY(script.Unexpected().isEmpty());
        }
        QCOMPARE(filters,
                 (QStringList{"G代码文件 (*.nc *.ngc *.tap *.cnc *.gcode *.txt)", "所有文件 (*)"}));
        QCOMPARE(Box(), std::string(kPartInBox));
        QCOMPARE(Control<QPushButton>("按钮2")->isDefault(), true);

        // A cancelled dialog changes nothing.
        QApplication::setActiveWindow(window_.get());
        ModalScript cancel({[](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }});
        QTest::keyClick(ProgramBox(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(cancel.AllAnswered());
        QCOMPARE(Box(), std::string(kPartInBox));
    }

    void theFileDialogSpeaksChinese() {
        QVERIFY(app::InstallQtTexts(*QCoreApplication::instance()));
        QStringList buttons;
        QString nameLabel;
        ModalScript script({[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->isVisible()) buttons << button->text();
            }
            nameLabel = dialog->findChild<QLabel*>("fileNameLabel")->text();
            QTest::keyClick(modal, Qt::Key_Escape);
        }});
        QTest::keyClick(ProgramBox(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(script.AllAnswered());
        QCOMPARE(buttons, (QStringList{"打开", "取消"}));  // not &Open, Cancel
        QVERIFY2(nameLabel.contains("文件名"), qPrintable(nameLabel));
    }

    void aDroppedFileOpensOnTheWindowAndOnTheBox() {
        Drop(window_.get(), Write("a.ngc", "G0 X1\nM30\n"));
        QTRY_COMPARE(Box(), std::string("G0 X1\r\nM30\r\n"));
        Drop(ProgramBox()->viewport(), Write("b.tap", kPart));
        QTRY_COMPARE(Box(), std::string(kPartInBox));
    }

    void aFileThatIsNotTextGivesItsMessageAndChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("NUL bytes") << QByteArray("G0\0X1\n", 6) << "不是文本文件（含有空字节）：";
        QTest::newRow("neither encoding")
            << QByteArray("(caf\xE9 \xFF)\n") << "不是文本文件（既不是 UTF-8 也不是 GB18030）：";
    }
    void aFileThatIsNotTextGivesItsMessageAndChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        ProgramBox()->setPlainText("G0 X9");
        const QString path = Write("bad.nc", bytes.toStdString());
        QString text;
        ModalScript script({Answer({}, &text)});
        QVERIFY(!window_->OpenFile(QFile::encodeName(path).toStdString()));
        QCOMPARE(text, "信息：|" + reason + path);
        QCOMPARE(Box(), std::string("G0 X9"));
    }

    void aHandEditIsReplacedOnlyAfterTheQuestion() {
        const QString path = Write("part.nc", kPart);
        QTest::keyClicks(ProgramBox(), "G1 X5");  // typed by hand
        QString question;
        {
            ModalScript keep({Answer("取消", &question)});
            QVERIFY(!window_->OpenFile(QFile::encodeName(path).toStdString()));
            QCOMPARE(
                question,
                QString("信息：|G代码框里的程序改过，还没有保存。打开文件会替换它，要继续吗？"));
            QCOMPARE(Box(), std::string("G1 X5"));
        }
        {
            ModalScript replace({Answer("继续", &question)});
            QVERIFY(window_->OpenFile(QFile::encodeName(path).toStdString()));
            QCOMPARE(Box(), std::string(kPartInBox));
            QVERIFY(replace.AllAnswered());
        }
        // Just opened: the next file opens without a question.
        ModalScript none({});
        QVERIFY(window_->OpenFile(QFile::encodeName(Write("b.nc", "M30\n")).toStdString()));
        QVERIFY(none.Unexpected().isEmpty());
    }

    void thePreviewsTitleNamesTheOpenFile() {
        QVERIFY(window_->OpenFile(QFile::encodeName(Write("零件.nc", kPart)).toStdString()));
        QTest::keyClick(ProgramBox(), Qt::Key_F5);
        auto* preview = window_->findChild<app::ToolpathPreview*>();
        QVERIFY(preview != nullptr);
        QCOMPARE(preview->windowTitle(), QString("刀路预览 - 零件.nc"));
        // A generated program is no file's.
        Control<QLineEdit>("编辑框长")->setText("100");
        Control<QLineEdit>("编辑框宽")->setText("60");
        Control<QLineEdit>("编辑框高")->setText("1");
        Control<QPushButton>("按钮1")->click();
        QTRY_COMPARE(preview->windowTitle(), QString("刀路预览"));
    }
};

QTEST_MAIN(WindowOpenTest)
#include "window_open_test.moc"
