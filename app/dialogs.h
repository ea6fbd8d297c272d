// The modal dialogs through which handlers talk to the user. Each runs its own event loop
// and returns when the user has ended it; the rest of the application takes no input meanwhile.
// Neither keeps anything from one call to the next, and neither ever fails on its own.
//
// Examples:
//   ShowMessage(ToText(u"未生成G代码！")) shows the caption "信息：", that text and one OK
//   button, and returns once the user presses OK, Enter or Esc or closes the box.
//   AskText(ToText(u"请输入文件名"), ToText(u"G代码"), name) shows the caption "请输入文件名"
//   and a box holding "G代码", all selected: typing "abc" and accepting sets name to "abc" and
//   returns true; Esc returns false and leaves name as it was.
#pragma once

#include "gcode/text/text.h"

namespace app {

// A message box captioned "信息：" with the text and one OK button, no picture on either,
// modal for the whole application. OK, Enter, Esc and the close box all just end it.
void ShowMessage(const gcode::CodePageText& message);

// Asks the question in a box captioned "信息：" with two buttons, "继续(&Y)" and "取消(&C)" (the
// default and the escape button), modal for the whole application; true only for 继续.
bool Confirm(const gcode::CodePageText& question);

// Asks for one line of text in a dialog whose frame is centred on the primary screen, with two
// plain push buttons, "确认输入(&O)" and "取消(&C)". The box starts with `initial`, all selected.
// Accepting writes the text exactly as typed (possibly empty) to `target` and returns true;
// cancelling leaves `target` alone and returns false. An empty title gives the caption "请输入：".
bool AskText(const gcode::CodePageText& title, const gcode::CodePageText& initial,
             gcode::CodePageText& target);

}  // namespace app
