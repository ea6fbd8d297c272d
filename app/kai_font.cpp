/*
 * Builds the font every window uses: the form's face, substituted by a fallback face where
 * missing, at the form's pixel height, plain style.
 */
#include "app/kai_font.h"

#include "app/text_codec.h"
#include "form/controls.h"

namespace app {

QFont KaiFont() {
    // Registering the same substitution again changes nothing.
    const QString face = FromUtf8(form::kFontFace);
    QFont::insertSubstitution(face, QStringLiteral("AR PL UKai CN"));
    QFont font(face);
    font.setPixelSize(form::kFontPixelHeight);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

}  // namespace app
