// The one font of the program's windows: the Kai face "楷体" with 21-pixel characters (the
// height of the characters, not of the cell), normal weight, upright, scaled to the screen.
// Where the system has no font of that name (or of its other names: KaiTi, 楷体_GB2312, STKaiti),
// it takes AR PL UKai CN, and failing that the system's default Simplified Chinese font.
//
// Example: KaiFont font(144); ::SendMessageW(edit, WM_SETFONT, font.Handle(), TRUE) shows the
// edit box in 32-pixel Kai characters; the font is deleted with `font`, so it must outlive every
// window that uses it.
#pragma once

#include <windows.h>

namespace win32 {

class KaiFont {
  public:
    explicit KaiFont(UINT dpi);
    KaiFont(const KaiFont&) = delete;
    KaiFont& operator=(const KaiFont&) = delete;
    ~KaiFont();

    // For WM_SETFONT.
    WPARAM Handle() const { return reinterpret_cast<WPARAM>(font_); }
    HFONT Font() const { return font_; }
    // The height of one line of text in pixels, as an edit box shows it.
    int LineHeight() const { return lineHeight_; }

  private:
    HFONT font_ = nullptr;
    int lineHeight_ = 0;
};

}  // namespace win32
