/* SPDX-License-Identifier: MIT */
#include "EdidBytes.h"

#include <algorithm>
#include <cctype>

namespace EdidBytes {

namespace {

// Turns a file's contents into EDID bytes, whether it holds them raw or as a hex dump.
// fromFileContents refuses empty and oversized files, takes binary as it stands, and passes text
// through hexSection to fromHex, which cuts it into tokens for takeToken. Whether the bytes form a
// valid EDID is not judged here. On failure ok is not set and error says why, though bytes may
// already hold what came before a bad token.
constexpr char kEdidDecodeHexHeading[] = "edid-decode (hex):";

/* Text has only printable ASCII and white space; an EDID's bytes start
 * with 0x00, so binary is never mistaken for text. */
bool looksBinary(const std::string &contents)
{
    // A single byte outside printable ASCII and white space decides for binary, wherever it
    // stands.
    for (const char c : contents) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x7f || (byte < 0x20 && !std::isspace(byte)))
            return true;
    }
    return false;
}

/* edid-decode's report: the hex section between its heading and the
 * first rule of dashes. Other text is taken whole. */
std::string hexSection(const std::string &contents)
{
    const std::size_t heading = contents.find(kEdidDecodeHexHeading);
    if (heading == std::string::npos)
        return contents;
    // sizeof counts the terminating zero, so one is taken off to land just past the colon.
    const std::size_t start = heading + sizeof kEdidDecodeHexHeading - 1;
    // The line break in the search keeps dashes within a line from ending the section. Without a
    // rule it runs to the end of the text.
    const std::size_t rule = contents.find("\n----", start);
    return contents.substr(start, rule == std::string::npos ? std::string::npos : rule - start);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHexText(const std::string &token)
{
    for (const char c : token) {
        if (hexValue(c) < 0)
            return false;
    }
    return !token.empty();
}

/* One token of a dump: "00", "0x00", or a run of pairs as xxd -p
 * writes them. Empty when taken, otherwise what is wrong with it. */
std::string takeToken(std::string token, std::vector<uint8_t> &bytes)
{
    const std::string given = token;
    // A bare "0x" is too short to lose its prefix, so its x has it refused as not hex.
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
        token.erase(0, 2);
    // One trailing comma is dropped, as in a C array: "0x1A," becomes "1A". A comma alone leaves
    // an empty token, which isHexText refuses.
    if (!token.empty() && token.back() == ',')
        token.pop_back();
    if (!isHexText(token))
        return "\"" + given + "\" is not hex";
    if (token.size() % 2 != 0)
        return "\"" + given + "\" has an odd number of hex digits";
    // Each pair gives one byte: "4c2d" gives 4 * 16 + 12 = 76, then 2 * 16 + 13 = 45. The checks
    // above rule out a -1 from hexValue and a read past the end.
    for (std::size_t i = 0; i < token.size(); i += 2)
        bytes.push_back(uint8_t(hexValue(token[i]) * 16 + hexValue(token[i + 1])));
    return std::string();
}

Bytes fromHex(const std::string &text)
{
    Bytes result;
    std::size_t lineNumber = 0, position = 0;
    while (position <= text.size()) {
        // Without a further line break find gives npos, which min turns into the text's size.
        // position then becomes one more than the size, which ends the loop after the last line.
        const std::size_t end = std::min(text.find('\n', position), text.size());
        const std::string line = text.substr(position, end - position);
        position = end + 1;
        ++lineNumber;
        std::size_t at = 0;
        while (at < line.size()) {
            while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
                ++at;
            std::size_t stop = at;
            while (stop < line.size() && !std::isspace(static_cast<unsigned char>(line[stop])))
                ++stop;
            // Only white space was left on the line, so there is no token to take.
            if (stop == at)
                break;
            const std::string problem = takeToken(line.substr(at, stop - at), result.bytes);
            if (!problem.empty()) {
                result.error = "line " + std::to_string(lineNumber) + ": " + problem;
                return result;
            }
            if (result.bytes.size() > kMaxFileBytes) {
                result.error = "the hex dump holds more bytes than any EDID";
                return result;
            }
            at = stop;
        }
    }
    // Blank text, or a heading with nothing after it, passes the loop without an error and is
    // refused here.
    if (result.bytes.empty()) {
        result.error = "the file holds no hex bytes";
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

Bytes fromFileContents(const std::string &contents)
{
    Bytes result;
    if (contents.empty()) {
        result.error = "the file is empty";
        return result;
    }
    if (contents.size() > kMaxFileBytes) {
        result.error = std::to_string(contents.size()) + " bytes are more than any EDID file holds";
        return result;
    }
    if (looksBinary(contents)) {
        result.bytes.assign(contents.begin(), contents.end());
        result.ok = true;
        return result;
    }
    return fromHex(hexSection(contents));
}

} // namespace EdidBytes
