/*
 * Reads the chosen table file whole in binary and parses it. An empty path gives an empty result.
 * Any failure gives no table and a message that starts with kToolTableUnread.
 */
#include "scene/chosen_tool_table.h"

#include <fstream>
#include <iterator>
#include <variant>

#include "scene/panel_texts.h"

namespace scene {

namespace {

// Gives the path's UTF-8 bytes as a std::string, so the messages stay UTF-8 whatever the native
// encoding.
std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

}  // namespace

ChosenToolTable ReadChosenToolTable(const std::filesystem::path& path) {
    if (path.empty()) return {};
    const std::string unread(kToolTableUnread);
    std::ifstream file(path, std::ios::binary);
    if (!file) return {{}, unread + "读取失败：" + Utf8(path)};
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (file.bad()) return {{}, unread + "读取失败：" + Utf8(path)};
    // Named in the figures by its file name: a whole path would crowd the panel.
    auto table = gcode::ParseToolTable(text, Utf8(path.filename()));
    if (auto* problem = std::get_if<std::string>(&table)) return {{}, unread + *problem};
    return {std::get<gcode::ToolTable>(std::move(table)), {}};
}

}  // namespace scene
