/*
 * Each call builds its own GB18030 decoder or encoder, so no partly read byte sequence carries
 * over from one call to the next. The box conversions wrap ToQString and ToText with a single
 * rewrite of line endings.
 */
#include "app/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace app {

namespace {
constexpr char kEncoding[] = "GB18030";
}

QString ToQString(std::string_view text) {
    QStringDecoder decoder(kEncoding);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

gcode::CodePageText ToText(QStringView text) {
    QStringEncoder encoder(kEncoding);
    const QByteArray bytes = encoder.encode(text);
    return gcode::CodePageText(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromUtf8(std::string_view words) {
    return QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
}

QString ToBoxText(std::string_view text) {
    QString box = ToQString(text);
    // CR LF becomes one line break, in place.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < box.size(); ++i) {
        // A CR is dropped only when an LF follows it, and a lone CR stays. For "A\r\nB" (four
        // characters), 'A' is kept at 0, the CR is skipped, LF goes to 1 and 'B' to 2, so the text
        // is truncated to the three characters "A\nB".
        if (box[i] == u'\r' && i + 1 < box.size() && box[i + 1] == u'\n') continue;
        box[kept++] = box[i];
    }
    box.truncate(kept);
    return box;
}

gcode::CodePageText FromBoxText(QStringView boxText) {
    // Each line break becomes CR LF.
    QString lines;
    // Reserves one extra character for each break, because each break grows to two characters: CR
    // and LF.
    lines.reserve(boxText.size() + std::count_if(boxText.begin(), boxText.end(), IsLineBreak));
    for (const QChar c : boxText) {
        if (IsLineBreak(c)) {
            lines.append(u'\r');
            lines.append(u'\n');
        } else {
            lines.append(c);
        }
    }
    return ToText(lines);
}

}  // namespace app
