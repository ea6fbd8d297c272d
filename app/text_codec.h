// Conversions at the boundary between the program's CodePageText (GB18030 bytes) and Qt's strings,
// the only place where the two meet.
//
// Takes and gives whole texts; never fails (a byte sequence that does not decode becomes
// U+FFFD), keeps no state and never looks at the locale. Examples:
//   ToText(u"G代码")                -> "G\xB4\xFA\xC2\xEB"
//   ToQString("G\xB4\xFA\xC2\xEB")   -> u"G代码"
//   ToBoxText("O2017\r\nG00")        -> u"O2017\nG00"
//   FromBoxText(u"O2017\u2029G00")   -> "O2017\r\nG00"
//   FromUtf8("\xE4\xBF\xA1\xE6\x81\xAF") -> u"信息"
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <string_view>

#include "gcode/text/text.h"

namespace app {

// GB18030 agrees byte for byte with code page 936 wherever that has a character, and it can
// hold every other character too, so nothing typed is ever lost.
QString ToQString(std::string_view text);
gcode::CodePageText ToText(QStringView text);

// The program's own words (captions, messages, the form's first texts) are UTF-8 constants.
QString FromUtf8(std::string_view words);

// The multi-line box keeps paragraphs; a program's lines end with CR LF. Both conversions run
// in one pass over the text.
QString ToBoxText(std::string_view text);
gcode::CodePageText FromBoxText(QStringView boxText);

// Whether a character of the box's text ends a line: the document separates paragraphs (and
// lines broken with Shift+Enter) with the Unicode separators, and plain text has "\n".
constexpr bool IsLineBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n';
}

}  // namespace app
