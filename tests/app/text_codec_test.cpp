/*
 * Checks the conversions between Qt strings and the code-page text the program holds. These are
 * ToText and ToQString in both directions, FromUtf8 for the program's own UTF-8 words, ToBoxText
 * and FromBoxText for the line breaks between stored CRLF text and the edit box, and IsLineBreak
 * for which characters end a line.
 */
#include "app/text_codec.h"

#include <QtTest>

using app::FromBoxText;
using app::ToBoxText;
using app::ToQString;
using app::ToText;

class TextCodecTest : public QObject {
    Q_OBJECT

  private slots:
    void encodesAsTheChineseCodePage() {
        // The expected bytes are the exact code-page encoding that ToText must produce.
        QCOMPARE(ToText(u"请填全信息！"),
                 gcode::CodePageText("\xC7\xEB\xCC\xEE\xC8\xAB\xD0\xC5\xCF\xA2\xA3\xA1"));
        QCOMPARE(ToText(u"G代码"), gcode::CodePageText("G\xB4\xFA\xC2\xEB"));
        QCOMPARE(ToQString("G\xB4\xFA\xC2\xEB"), QStringLiteral("G代码"));
        // Outside code page 936: kept as a four-byte sequence, not turned into "?".
        QCOMPARE(ToText(u"\U0001F600"), gcode::CodePageText("\x94\x39\xFC\x36"));
        QCOMPARE(ToQString("\x94\x39\xFC\x36"), QString::fromUtf8("\U0001F600"));
        QCOMPARE(ToQString(ToText(u"毫米 ½ €")), QString::fromUtf8("毫米 ½ €"));
    }

    // The program's own words are UTF-8, whatever their length; a NUL stays in.
    void programWordsAreReadAsUtf8() {
        QCOMPARE(app::FromUtf8("\xE4\xBF\xA1\xE6\x81\xAF"), QStringLiteral("信息"));
        // The length-3 view carries the NUL, so a conversion that stopped at it would fail the
        // compare.
        QCOMPARE(app::FromUtf8(std::string_view("a\0b", 3)), QStringView(u"a\0b", 3).toString());
    }

    void boxTextsUseCrLfInTheProgramAndParagraphsInTheBox() {
        // In the box, each stored CRLF becomes a single newline.
        QCOMPARE(ToBoxText("O2017\r\nG00"), QStringLiteral("O2017\nG00"));
        QCOMPARE(FromBoxText(u"O2017\u2029G00"), gcode::CodePageText("O2017\r\nG00"));
        QCOMPARE(ToBoxText("O2017\r\nG00\r\n\r\n%"), QStringLiteral("O2017\nG00\n\n%"));
        // Each of U+2029, U+2028 and newline becomes CRLF in the stored text.
        QCOMPARE(FromBoxText(u"A\u2029B\u2028C\nD"), gcode::CodePageText("A\r\nB\r\nC\r\nD"));
        QCOMPARE(FromBoxText(u""), gcode::CodePageText());
        const gcode::CodePageText program = "O2017\r\nG00 X0 Y0\r\n\r\nM30\r\n%";
        QString box = ToBoxText(program);
        box.replace(u'\n', QChar::ParagraphSeparator);  // how the document holds it
        // A program taken to the box and back is unchanged, including its blank line.
        QCOMPARE(FromBoxText(box), program);
        // A lone CR is an ordinary character of the line, in both directions.
        QCOMPARE(FromBoxText(u"A\rB"), gcode::CodePageText("A\rB"));
        QCOMPARE(ToBoxText("A\rB"), QStringLiteral("A\rB"));
    }

    void lineBreaksAreTheDocumentsSeparatorsAndNewline() {
        for (const QChar c : {QChar(0x2029), QChar(0x2028), QChar(u'\n')}) {
            QVERIFY2(app::IsLineBreak(c), qPrintable(QString::number(c.unicode(), 16)));
        }
        // CR, U+0085 and vertical tab are not line breaks, which matches the lone CR that stays
        // inside its line.
        for (const QChar c : {QChar(u'\r'), QChar(0x0085), QChar(0x000B), QChar(u'A')}) {
            QVERIFY2(!app::IsLineBreak(c), qPrintable(QString::number(c.unicode(), 16)));
        }
    }
};

QTEST_MAIN(TextCodecTest)
#include "text_codec_test.moc"
