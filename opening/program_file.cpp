/*
 * Turns a program file's bytes into code-page text with CR LF line ends, or into a refusal.
 * ReadProgramFile reads the whole file through WholeFile and passes it to ProgramFromBytes.
 * ProgramFromBytes refuses NUL bytes, tries UTF-8 before GB18030, converts only non-ASCII UTF-8,
 * keeps GB18030 bytes as they are, and ends every line through WithCrLf. RefusalMessage gives each
 * refusal's text.
 */
#include "opening/program_file.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "opening/utf8_text.h"

namespace opening {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

unsigned Byte(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

bool InRange(unsigned byte, unsigned low, unsigned high) {
    return byte >= low && byte <= high;
}

// Every line ended by CR LF: a lone LF or a lone CR becomes CR LF.
gcode::CodePageText WithCrLf(std::string_view text) {
    gcode::CodePageText lines;
    // Each lone LF grows by one byte, so this reserve covers LF files; lone CRs may still make the
    // string grow.
    lines.reserve(text.size() +
                  static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            lines += "\r\n";
            // A CR LF pair is consumed as one ending: "a\rb\r\nc\n" gives "a\r\nb\r\nc\r\n".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            lines += "\r\n";
        } else {
            lines += c;
        }
    }
    return lines;
}

std::optional<std::string> WholeFile(const std::filesystem::path& path) {
    std::error_code error;
    // A folder is refused here; a failed check falls through to opening the file.
    if (std::filesystem::is_directory(path, error)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes;
    const auto size = std::filesystem::file_size(path, error);
    // The size only reserves memory; when it cannot be found, reading still proceeds.
    if (!error) bytes.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    // A short last chunk fails read() but leaves gcount() above zero, so it is appended before the
    // eof break.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (file.eof()) break;
    }
    // bad() separates a read error from simply reaching the end.
    if (file.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned lead = Byte(bytes, i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;  // the range of the second byte, narrowed against overlong forms,
                               // surrogates and code points above U+10FFFF
        if (InRange(lead, 0xC2, 0xDF)) {
            length = 2;
        } else if (InRange(lead, 0xE0, 0xEF)) {
            length = 3;
            // E0 and F0 with too low a second byte are overlong forms; ED above 9F encodes
            // surrogates, and F4 above 8F goes past U+10FFFF.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (InRange(lead, 0xF0, 0xF4)) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // 80 to C1 and F5 to FF never lead: they are continuation bytes, overlong two-byte
            // leads, or past U+10FFFF.
            return false;
        }
        // A sequence cut off by the end of the bytes is invalid.
        if (bytes.size() - i < length || !InRange(Byte(bytes, i + 1), low, high)) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (!InRange(Byte(bytes, i + k), 0x80, 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

bool IsGb18030(std::string_view bytes) {
    // Four-byte sequences count linearly from 81 30 81 30; these are the stretches that
    // hold characters: the rest of the Basic Multilingual Plane, and the planes above it.
    constexpr unsigned kLastBmp = 39419;              // 84 31 A4 39
    constexpr unsigned kFirstSupplementary = 189000;  // 90 30 81 30
    constexpr unsigned kLastSupplementary = kFirstSupplementary + 0xFFFFF;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned lead = Byte(bytes, i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (!InRange(lead, 0x81, 0xFE) || i + 1 >= bytes.size()) return false;
        const unsigned second = Byte(bytes, i + 1);
        // Two-byte form: the second byte runs from 40 to FE, except 7F.
        if (InRange(second, 0x40, 0x7E) || InRange(second, 0x80, 0xFE)) {
            i += 2;
            continue;
        }
        if (!InRange(second, 0x30, 0x39) || i + 3 >= bytes.size()) return false;
        const unsigned third = Byte(bytes, i + 2);
        const unsigned fourth = Byte(bytes, i + 3);
        if (!InRange(third, 0x81, 0xFE) || !InRange(fourth, 0x30, 0x39)) return false;
        // Counts the sequence from 81 30 81 30 as 0: the fourth byte steps by 1, the third by 10,
        // the second by 1260 and the lead by 12600.
        const unsigned linear =
            (((lead - 0x81) * 10 + (second - 0x30)) * 126 + (third - 0x81)) * 10 + (fourth - 0x30);
        if (linear > kLastBmp && (linear < kFirstSupplementary || linear > kLastSupplementary)) {
            return false;
        }
        i += 4;
    }
    return true;
}

Opened ProgramFromBytes(std::string_view bytes) {
    // NUL is checked first because both validators accept it as a one-byte character, and UTF-16
    // text of ASCII holds many of them.
    if (bytes.find('\0') != std::string_view::npos) return Refusal::HoldsNul;
    if (IsUtf8(bytes)) {
        // The mark is dropped only after the bytes have proved to be valid UTF-8.
        if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
        // ASCII is the same bytes in both encodings: most programs need no conversion.
        if (std::all_of(bytes.begin(), bytes.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            return WithCrLf(bytes);
        }
        std::optional<gcode::CodePageText> text = Utf8ToText(bytes);
        if (!text) return Refusal::NotText;
        return WithCrLf(*text);
    }
    // Bytes that are not UTF-8 but are valid GB18030 are already in the box's code page.
    if (IsGb18030(bytes)) return WithCrLf(bytes);
    return Refusal::NotText;
}

Opened ReadProgramFile(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = WholeFile(path);
    if (!bytes) return Refusal::Unreadable;
    return ProgramFromBytes(*bytes);
}

std::string_view RefusalMessage(Refusal refusal) {
    switch (refusal) {
        case Refusal::Unreadable:
            return "读取失败：";
        case Refusal::HoldsNul:
            return "不是文本文件（含有空字节）：";
        case Refusal::NotText:
            return "不是文本文件（既不是 UTF-8 也不是 GB18030）：";
    }
    // Reached only for a value outside the three refusals.
    return "读取失败：";
}

}  // namespace opening
