/*
 * Copies text character by character, replacing those that would break or reorder a line with
 * visible escapes.
 */
#include "platform/OneLine.h"

namespace velmora {

namespace {

bool breaksTheLine(char16_t c) {
    // In order: control characters, DEL with the C1 controls, line and paragraph separators,
    // direction embeddings and overrides, isolates, and direction marks.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f;
}

} // namespace

// Backslashes pass unchanged, so the result is for reading and cannot be reliably turned back.
QString OneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!breaksTheLine(c))
            out += ch;
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c <= 0xff)
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace velmora
