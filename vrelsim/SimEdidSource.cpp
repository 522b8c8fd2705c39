/* SPDX-License-Identifier: MIT */
#include "SimEdidSource.h"

#include "DisplayPlatform.h"
#include "FilePlatform.h"

#include <utility>

namespace SimEdidSource {

namespace {

// Turns hex text or the contents of a file into the bytes of an EDID, or words the reason it
// cannot. fromFile reads the file, asks isHexText which kind it is, and passes hex on to fromHex
// while it takes anything else as raw bytes. Both ways end in sizeProblem, and the caller's vector
// is written only after that check has passed, so a refusal leaves it as it was. The problem texts
// start with a verb, which lets a caller put a name or path in front.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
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

// At least one digit is needed: an empty or all-blank file is not hex, so fromFile judges it by
// its raw size.
bool isHexText(const std::string &text)
{
    bool digits = false;
    for (char c : text) {
        if (hexValue(c) >= 0)
            digits = true;
        else if (!isSpace(c))
            return false;
    }
    return digits;
}

std::string printable(char c)
{
    // Plain char may be signed, and a negative value would index outside the digit table below. As
    // unsigned, 0xe9 gives digits[14] and digits[9], "byte 0xe9".
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f)
        return std::string("\"") + c + "\"";
    static const char digits[] = "0123456789abcdef";
    return std::string("byte 0x") + digits[byte >> 4] + digits[byte & 15];
}

} // namespace

std::size_t maxHexText()
{
    return 4 * DisplayPlatform::kMaxEdidSize;
}

bool fromHex(const std::string &text, std::vector<uint8_t> &edid, std::string &problem)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    /* Where white space fell after the first digit of a byte. */
    std::size_t gap = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int value = hexValue(c);
        if (value < 0 && !isSpace(c)) {
            problem = "holds " + printable(c) + " at " + std::to_string(i) + ", which is no hex digit";
            return false;
        }
        if (value < 0) {
            // White space inside a byte is only noted here, since it may also trail the last
            // digit: "4 f" is a split byte at 1, while "4f 0 " ends as an odd number of digits.
            if (high >= 0 && gap == std::string::npos)
                gap = i;
            continue;
        }
        if (high < 0) {
            high = value;
            continue;
        }
        if (gap != std::string::npos) {
            problem = "holds a byte split by white space at " + std::to_string(gap);
            return false;
        }
        // For "4f", high is 4 and value 15, which gives 4 * 16 + 15 = 79.
        bytes.push_back(uint8_t(high << 4 | value));
        high = -1;
    }
    if (high >= 0) {
        problem = "holds an odd number of hex digits";
        return false;
    }
    problem = sizeProblem(bytes.size());
    if (!problem.empty())
        return false;
    edid = std::move(bytes);
    return true;
}

bool fromFile(const std::string &path, std::vector<uint8_t> &edid, std::string &problem)
{
    // The limit is that of hex text, so a binary file too big for an EDID can pass here and is
    // then refused by sizeProblem.
    const FilePlatform::ReadResult read = FilePlatform::readFile(path, maxHexText());
    switch (read.outcome) {
    case FilePlatform::ReadOutcome::Read:
        break;
    case FilePlatform::ReadOutcome::TooLarge:
        problem = path + " is larger than " + std::to_string(maxHexText()) + " bytes";
        return false;
    case FilePlatform::ReadOutcome::Failed:
        problem = "cannot read " + path + ": " + read.error;
        return false;
    }
    if (isHexText(read.contents)) {
        if (fromHex(read.contents, edid, problem))
            return true;
        problem = path + " " + problem;
        return false;
    }
    problem = sizeProblem(read.contents.size());
    if (!problem.empty()) {
        problem = path + " " + problem;
        return false;
    }
    edid.assign(read.contents.begin(), read.contents.end());
    return true;
}

std::string sizeProblem(std::size_t size)
{
    using DisplayPlatform::kEdidBlockSize;
    using DisplayPlatform::kMaxEdidBlocks;
    // Zero needs its own test because it is a multiple of every block size and would pass the next
    // one.
    if (size == 0)
        return "holds no bytes";
    if (size % kEdidBlockSize != 0)
        return "holds " + std::to_string(size) + " bytes, not whole blocks of " + std::to_string(kEdidBlockSize);
    if (size > DisplayPlatform::kMaxEdidSize)
        return "holds " + std::to_string(size / kEdidBlockSize) + " blocks, more than the " +
            std::to_string(kMaxEdidBlocks) + " an EDID can have";
    return std::string();
}

} // namespace SimEdidSource
