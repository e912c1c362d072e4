/*
 * Converts between cp1252 bytes, Unicode code points and UTF-8, and upper-cases cp1252 text byte
 * by byte. Bytes outside 0x80 to 0x9F equal their code points; that block goes through one table
 * in both directions, and its undefined slots pass through as their own number.
 */
#include "cp1252.h"

namespace {

// 0x80 to 0x9F; zero marks the bytes that cp1252 leaves undefined.
const char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void AppendUtf8(std::string &out, char32_t cp)
{
    // For example 0xE9 is below 0x800 and becomes the two bytes 0xC3 0xA9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

char32_t AnsiToCodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0)
        return kHighControls[byte - 0x80];
    return byte;
}

int CodePointToAnsi(char32_t codePoint)
{
    // ASCII and 0xA0 to 0xFF map to themselves; only the 0x80 to 0x9F block needs the table.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == codePoint && codePoint != 0)
            return 0x80 + i;
        // An undefined slot answers only its own number, which keeps the round trip with
        // AnsiToCodePoint whole.
        if (kHighControls[i] == 0 && codePoint == static_cast<char32_t>(0x80 + i))
            return 0x80 + i;
    }
    return -1;
}

std::string AnsiToUtf8(const std::string &ansi)
{
    std::string out;
    out.reserve(ansi.size());
    for (unsigned char c : ansi)
        AppendUtf8(out, AnsiToCodePoint(c));
    return out;
}

std::string Utf8ToAnsi(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        size_t length;
        if (c < 0x80) {
            cp = c;
            length = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            length = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            length = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            length = 4;
        } else {
            // A continuation byte without a lead, or a byte that starts no sequence, becomes one
            // '?'.
            out += '?';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text gives one '?' and ends the conversion.
        if (i + length > utf8.size()) {
            out += '?';
            break;
        }
        bool wellFormed = true;
        for (size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            wellFormed = wellFormed && (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        // A bad continuation byte consumes only the lead byte, so the next byte is read afresh; C3
        // A9 builds (3 << 6) | 0x29 = 0xE9, written as byte 0xE9.
        i += wellFormed ? length : 1;
        int byte = wellFormed ? CodePointToAnsi(cp) : -1;
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

char AnsiUpperChar(char c)
{
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 32);
    // 0xE0 to 0xFE move 32 down, to 0xC0 to 0xDE; for example 0xE9 becomes 0xC9.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) // à … þ, but not ÷
        return static_cast<char>(b - 32);
    switch (b) {
    case 0x9A: return static_cast<char>(0x8A); // š
    case 0x9C: return static_cast<char>(0x8C); // œ
    case 0x9E: return static_cast<char>(0x8E); // ž
    case 0xFF: return static_cast<char>(0x9F); // ÿ
    // Every other byte, capitals included, comes back unchanged.
    default: return c;
    }
}

std::string AnsiUpperCase(const std::string &text)
{
    std::string out = text;
    for (char &c : out)
        c = AnsiUpperChar(c);
    return out;
}
