#include "win32/kai_font.h"

#include <array>
#include <cwchar>
#include <string_view>

#include "form/controls.h"
#include "win32/dpi.h"

namespace win32 {

namespace {

// The names a Kai face goes by, the program's own first; AR PL UKai CN is the free one.
constexpr std::array<std::wstring_view, 6> kKaiFaces = {
    L"楷体", L"KaiTi", L"楷体_GB2312", L"KaiTi_GB2312", L"STKaiti", L"AR PL UKai CN",
};

HFONT CreateFace(std::wstring_view face, UINT dpi) {
    LOGFONTW font{};
    font.lfHeight = -Scaled(form::kFontPixelHeight, dpi);  // negative: the characters' height
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = GB2312_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return ::CreateFontIndirectW(&font);
}

// The face the font mapper chose for `font`, and its line height.
std::wstring_view RealizedFace(HFONT font, wchar_t (&face)[LF_FACESIZE], int& lineHeight) {
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = ::SelectObject(dc, font);
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    lineHeight = metrics.tmHeight;
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    return std::wstring_view(face, ::wcsnlen(face, LF_FACESIZE));
}

bool IsKaiFace(std::wstring_view face) {
    for (const std::wstring_view kai : kKaiFaces) {
        if (::CompareStringOrdinal(face.data(), static_cast<int>(face.size()), kai.data(),
                                   static_cast<int>(kai.size()), TRUE) == CSTR_EQUAL) {
            return true;
        }
    }
    return false;
}

}  // namespace

KaiFont::KaiFont(UINT dpi) {
    // The font mapper answers any name with some font; only a Kai face counts as found.
    wchar_t face[LF_FACESIZE] = {};
    for (const std::wstring_view candidate : kKaiFaces) {
        font_ = CreateFace(candidate, dpi);
        if (font_ != nullptr && IsKaiFace(RealizedFace(font_, face, lineHeight_))) return;
        if (font_ != nullptr) ::DeleteObject(font_);
    }
    font_ = CreateFace(L"", dpi);  // the default face for Simplified Chinese
    RealizedFace(font_, face, lineHeight_);
}

KaiFont::~KaiFont() {
    ::DeleteObject(font_);
}

}  // namespace win32
