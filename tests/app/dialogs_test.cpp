/*
 * Drives the app's message box and text prompt through scripted answers and checks what they show
 * and what they return. Before each call a ModalScript is built with one lambda for each expected
 * modal. The lambda receives the open modal widget, records what it shows, and then ends it by a
 * click, a key or a close, so that ShowMessage or AskText returns and the recorded values can be
 * compared afterwards. The style installed once for the whole case gives dialog buttons pictures,
 * and the pictureless checks rely on that.
 */
#include "app/dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "app/text_codec.h"
#include "testing/modal_script.h"

using app::AskText;
using app::ShowMessage;
using app::ToText;

namespace {

// A style that puts pictures on standard dialog buttons, as some desktop themes do.
class PicturedButtonsStyle : public QProxyStyle {
  public:
    // Only the hint that asks whether dialog button boxes carry icons is answered with 1. Every
    // other hint falls through to the base style, so nothing else about the look changes.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The style must be set before any dialog is built. The check below confirms that the
        // style also supplies an OK icon; without one, the later checks that buttons show no
        // picture would pass without proving anything.
        QApplication::setStyle(new PicturedButtonsStyle);
        QVERIFY(!QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).isNull());
    }

    void messageShowsCaptionTextAndOneOkButtonWithoutIcon() {
        // Each recorded value starts at something the checks reject: -1 buttons, a Warning icon,
        // false flags. A script lambda that never ran therefore fails the test instead of passing.
        QString caption, text;
        int buttons = -1;
        QMessageBox::Icon icon = QMessageBox::Warning;
        bool pictureless = false;
        bool wasModal = false;
        ModalScript script({[&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            caption = box->windowTitle();
            text = box->text();
            buttons = static_cast<int>(box->buttons().size());
            icon = box->icon();
            // Neither the box nor its OK button shows a picture.
            pictureless = box->iconPixmap().isNull() && box->buttons().front()->icon().isNull();
            wasModal = box->windowModality() == Qt::ApplicationModal;
            // Return ends the box, and only then does ShowMessage return to the comparisons below.
            QTest::keyClick(box, Qt::Key_Return);
        }});
        // ShowMessage takes code-page text, so the UTF-16 literal goes through ToText first.
        ShowMessage(ToText(u"未生成G代码！"));
        QCOMPARE(caption, QStringLiteral("信息："));
        QCOMPARE(text, QStringLiteral("未生成G代码！"));
        QCOMPARE(buttons, 1);
        QCOMPARE(icon, QMessageBox::NoIcon);
        QVERIFY(pictureless);
        QVERIFY(wasModal);
    }

    // There is one row for each way a person can end the box; each row must leave no modal behind.
    void messageEndsByEveryWay_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("OK button") << "ok";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }

    void messageEndsByEveryWay() {
        QFETCH(QString, way);
        // The lambda captures way by value, because it runs inside ShowMessage's modal loop.
        ModalScript script({[way](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (way == "ok") box->button(QMessageBox::Ok)->click();
            if (way == "enter") QTest::keyClick(box, Qt::Key_Enter);
            if (way == "esc") QTest::keyClick(box, Qt::Key_Escape);
            if (way == "close") box->close();
        }});
        ShowMessage(ToText(u"请填全信息！"));  // returns: the test would hang otherwise
        // The box is gone once ShowMessage has returned, whichever way it was closed.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void askTextOffersTheInitialTextSelected() {
        QString caption, text, selected;
        bool editHasFocus = false;
        QStringList buttonOrder;
        bool pictureless = true;
        QRect frame;
        ModalScript script({[&](QWidget* modal) {
            caption = modal->windowTitle();
            // The frame is taken while the dialog is still open, so that it can be checked later
            // against the centred position.
            frame = modal->frameGeometry();
            auto* edit = modal->findChild<QLineEdit*>();
            text = edit->text();
            selected = edit->selectedText();
            editHasFocus = edit->hasFocus();
            // This walks the focus chain from the edit around to itself and collects the push
            // buttons in the order Tab reaches them.
            for (QWidget* w = edit->nextInFocusChain(); w != edit; w = w->nextInFocusChain()) {
                if (auto* button = qobject_cast<QPushButton*>(w)) {
                    buttonOrder << button->text();
                    pictureless = pictureless && button->icon().isNull();
                }
            }
            QVERIFY(modal->findChildren<QLabel*>().isEmpty());  // no prompt line
            QTest::keyClick(edit, Qt::Key_Return);
        }});
        // The target starts as "old", so the compare at the end shows that AskText wrote the
        // accepted text into it.
        gcode::CodePageText target = "old";
        QVERIFY(AskText(ToText(u"请输入文件名"), ToText(u"G代码"), target));
        QCOMPARE(caption, QStringLiteral("请输入文件名"));
        QCOMPARE(text, QStringLiteral("G代码"));
        QCOMPARE(selected, QStringLiteral("G代码"));
        QVERIFY(editHasFocus);
        QCOMPARE(buttonOrder, (QStringList{"确认输入(&O)", "取消(&C)"}));
        QVERIFY(pictureless);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The top-left is half of what the screen leaves over, in integer pixels.
        QCOMPARE(frame.topLeft(), QPoint((screen.width() - frame.width()) / 2,
                                         (screen.height() - frame.height()) / 2));
        QCOMPARE(target, ToText(u"G代码"));
    }

    void askTextAcceptsWhatIsTyped_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        // The edit's initial text starts selected, so the typed keys replace it rather than append
        // to it.
        QTest::newRow("typing replaces the selection") << "abc"
                                                       << "abc";
        QTest::newRow("spaces kept") << "  a b  "
                                     << "  a b  ";
        // "\b" is not typed. The test function reads it as a single Backspace, which deletes the
        // selected initial text.
        QTest::newRow("emptied") << "\b"
                                 << "";
        QTest::newRow("Chinese") << "零件一"
                                 << "零件一";
    }

    void askTextAcceptsWhatIsTyped() {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        ModalScript script({[keys](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>();
            if (keys == "\b") {
                QTest::keyClick(edit, Qt::Key_Backspace);
            } else if (keys.front().unicode() >= 0x80) {
                TypeThroughInputMethod(edit, keys);
            } else {
                QTest::keyClicks(edit, keys);
            }
            // Alt+O is the mnemonic of the "确认输入(&O)" button, so it accepts the dialog.
            QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
        }});
        gcode::CodePageText target = "old";
        QVERIFY(AskText(ToText(u"请输入文件名"), ToText(u"G代码"), target));
        QCOMPARE(target, ToText(expected));
    }

    void askTextCancelLeavesTheTarget_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("cancel button") << "button";
        QTest::newRow("Alt+C") << "altc";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }

    void askTextCancelLeavesTheTarget() {
        QFETCH(QString, way);
        ModalScript script({[way](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>();
            // Typing comes first, so a cancel that wrongly kept the edit would change the target.
            QTest::keyClicks(edit, "edited");
            // The cancel button is found by its object name "取消".
            if (way == "button") modal->findChild<QPushButton*>("取消")->click();
            if (way == "altc") QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier);
            if (way == "esc") QTest::keyClick(edit, Qt::Key_Escape);
            if (way == "close") modal->close();
        }});
        gcode::CodePageText target = "before";
        // Every way of cancelling makes AskText return false and leaves the target as it was.
        QVERIFY(!AskText(ToText(u"请输入文件名"), ToText(u"G代码"), target));
        QCOMPARE(target, gcode::CodePageText("before"));
    }

    void askTextWithEmptyTitleAsksForInput() {
        QString caption;
        ModalScript script({[&](QWidget* modal) {
            caption = modal->windowTitle();
            QTest::keyClick(modal->findChild<QLineEdit*>(), Qt::Key_Escape);
        }});
        gcode::CodePageText target;
        // With an empty title, the caption falls back to "请输入：".
        AskText("", "x", target);
        QCOMPARE(caption, QStringLiteral("请输入："));
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
