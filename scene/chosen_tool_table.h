// The tool table file the operator chose for the preview, read afresh for each reading so
// that a table edited since is taken: the table, or none and the line that says why, which the
// preview shows (the program is then read without a table).
//
//   ReadChosenToolTable("/home/op/mill.tbl" holding "T1 P1 Z10 D6\n")
//     -> a table named "mill.tbl" of T1, unread ""
//   ReadChosenToolTable("/home/op/gone.tbl")
//     -> no table, unread "刀具表用不了，按没有刀具表画：读取失败：/home/op/gone.tbl"
//   ReadChosenToolTable("") -> no table, unread "" (none was chosen)
#pragma once

#include <filesystem>
#include <string>

#include "gcode/reader/tool.h"

namespace scene {

struct ChosenToolTable {
    gcode::ToolTable tools;
    std::string unread;  // UTF-8; empty when the table was read or none was chosen
};

ChosenToolTable ReadChosenToolTable(const std::filesystem::path& path);

}  // namespace scene
