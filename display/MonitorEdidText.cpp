/* SPDX-License-Identifier: MIT */
#include "MonitorEdidText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace MonitorEdid {

namespace {

/* What code page 437 draws for the control bytes 0x01 to 0x1f. */
constexpr char32_t kControlGlyphs[] = {
    0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9, 0x2642,
    0x2640, 0x266a, 0x266b, 0x263c, 0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7, 0x25ac,
    0x21a8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc,
};
// 0x7f lies between the two tables, so it has its own constant.
constexpr char32_t kDeleteGlyph = 0x2302;
/* Code page 437's upper half, 0x80 to 0xff. */
constexpr char32_t kUpperHalf[] = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee,
    0x00ec, 0x00c4, 0x00c5, 0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9, 0x00ff, 0x00d6,
    0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192, 0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa,
    0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510, 0x2514,
    0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c,
    0x2588, 0x2584, 0x258c, 0x2590, 0x2580, 0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4,
    0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229, 0x2261, 0x00b1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00f7, 0x2248, 0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,
};
/* A line feed ends a descriptor's text: never a character of it. */
constexpr unsigned char kTextEnd = 0x0a;

// Maps one code page 437 byte to its Unicode character: 0x01 gives U+263A, 0x82 gives U+00E9, and
// printable ASCII stays as it is. The byte must not be 0, which has no entry and would index
// before the control table; the callers stop at 0 or start from 1.
char32_t characterOf(unsigned char byte)
{
    if (byte >= 0x80)
        return kUpperHalf[byte - 0x80];
    if (byte == 0x7f)
        return kDeleteGlyph;
    if (byte < 0x20)
        return kControlGlyphs[byte - 1];
    return byte;
}

// Three bytes are enough, since the tables hold nothing above U+FFFF. U+00E9 becomes c3 a9, and
// U+263A becomes e2 98 ba.
void appendUtf8(std::string &text, char32_t c)
{
    if (c < 0x80) {
        text += char(c);
    } else if (c < 0x800) {
        text += char(0xc0 | (c >> 6));
        text += char(0x80 | (c & 0x3f));
    } else {
        text += char(0xe0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3f));
        text += char(0x80 | (c & 0x3f));
    }
}

/* The characters of valid UTF-8, as the JSON reader gives it. */
std::u32string charactersOf(const std::string &text)
{
    std::u32string characters;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length, and the shifted mask strips its marker bits: for c3 a9
        // the length is 2, the mask 0x1f, and 3 << 6 | 0x29 gives U+00E9.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7f >> length);
        // The second condition keeps a sequence cut off at the end from reading past the text.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        characters += c;
        i += length;
    }
    return characters;
}

// Searches characterOf's results instead of keeping a reverse table, so the two directions cannot
// disagree. The line feed is left out, so its glyph, U+25D9, is refused.
bool isDescriptorCharacter(char32_t c)
{
    for (unsigned byte = 1; byte <= 0xff; ++byte) {
        if (byte != kTextEnd && characterOf(static_cast<unsigned char>(byte)) == c)
            return true;
    }
    return false;
}

/* A character as U+00E9: whatever it is, it prints as itself nowhere. */
std::string codePointText(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(c));
    return text;
}

} // namespace

std::string descriptorText(const char *bytes)
{
    std::string text;
    // The cast matters where char is signed: 0x82 would otherwise be negative and miss the upper
    // table. A null pointer gives an empty text.
    for (const char *b = bytes; b && *b; ++b)
        appendUtf8(text, characterOf(static_cast<unsigned char>(*b)));
    return text;
}

std::string descriptorTextProblem(const std::string &text)
{
    // The limit counts characters, not UTF-8 bytes: an e with an acute accent is two bytes here
    // but one in the descriptor. An empty text passes, and only the first foreign character is
    // named.
    const std::u32string characters = charactersOf(text);
    if (characters.size() > kMaxDescriptorText)
        return "is longer than " + std::to_string(kMaxDescriptorText)
            + " characters, the most an EDID descriptor holds";
    const auto foreign = std::find_if_not(characters.begin(), characters.end(), isDescriptorCharacter);
    if (foreign != characters.end())
        return "holds " + codePointText(*foreign) + ", which no EDID descriptor holds (its texts are code page 437)";
    return std::string();
}

bool isMakerId(const std::string &text)
{
    // '@' to '_' are the 32 characters that five bits can tell apart, the size of each letter in
    // an EDID's maker field. Lower case is refused.
    return text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '@' && c <= '_'; });
}

} // namespace MonitorEdid
