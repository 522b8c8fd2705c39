/* SPDX-License-Identifier: MIT */
#include "EdidBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Turns the fields collected by the chained setters into EDID bytes: a 128-byte base block and,
// when asked for or when detailed timings are left over, one CTA extension after it. The setters
// only store values; layout happens in bytes(), which fills a zeroed block, hands its four
// descriptor slots to the put helpers, and passes the timings that do not fit to ctaBlock(). Each
// block gets its checksum last, since that byte depends on the other 127. Text, rates or timings
// that the format cannot hold throw from bytes(), not from the setter that took them.
constexpr std::size_t kBlock = 128;
constexpr std::size_t kDescriptorSize = 18;
constexpr std::size_t kFirstDescriptor = 54;
constexpr std::size_t kDescriptorSlots = 4;

using Block = std::vector<uint8_t>;

// Bytes 0 to 2 and 4 stay zero from the fresh block; a zero clock in the first two is what tells a
// text descriptor from a detailed timing. Text shorter than 13 characters ends with a newline and
// is padded with spaces: "Arvel 27Q" fills bytes 5 to 13, the newline is byte 14 and spaces fill
// 15 to 17. Text of exactly 13 characters has no newline.
void putDescriptorText(uint8_t *descriptor, uint8_t tag, const std::string &text)
{
    descriptor[3] = tag;
    if (text.size() > 13)
        throw std::length_error("a descriptor holds at most 13 characters: \"" + text + "\"");
    const std::string &value = text;
    for (std::size_t i = 0; i < 13; ++i) {
        uint8_t byte = 0x20;
        if (i < value.size())
            byte = uint8_t(value[i]);
        else if (i == value.size())
            byte = 0x0a;
        descriptor[5 + i] = byte;
    }
}

/* Rates above 255 take the descriptor's offset flags. */
uint8_t rateByte(int value, uint8_t &flags, uint8_t flag)
{
    // 300 sets the flag and is stored as 45, which a reader adds to 255; 255 itself still fits
    // without the flag.
    if (value > 255) {
        flags |= flag;
        return uint8_t(value - 255);
    }
    return uint8_t(value);
}

void putRange(uint8_t *descriptor, const EdidRange &range, int revision)
{
    // Checking the maxima is enough as long as each minimum is no higher than its maximum. Without
    // the check the offset flags, which are written only from 1.4 on, would be lost and 300 would
    // read as 45.
    if (revision < 4 && std::max({range.maxVerticalHz, range.maxHorizontalKHz}) > 255)
        throw std::invalid_argument("EDID 1.3 has no offsets for rates above 255");
    descriptor[3] = 0xfd;
    uint8_t flags = 0;
    descriptor[5] = rateByte(range.minVerticalHz, flags, 0x01);
    descriptor[6] = rateByte(range.maxVerticalHz, flags, 0x02);
    descriptor[7] = rateByte(range.minHorizontalKHz, flags, 0x04);
    descriptor[8] = rateByte(range.maxHorizontalKHz, flags, 0x08);
    // Written after the four rateByte() calls, because each of them may add its bit to flags.
    descriptor[4] = revision >= 4 ? flags : 0;
    // Rounded up so that the limit never falls below the one asked for: 165 and 170 MHz both give
    // 17, and 0 stays 0.
    descriptor[9] = uint8_t((range.maxPixelClockMHz + 9) / 10);
    // A 1.3 block ignores range.cvt and takes the plain form below.
    if (range.cvt && revision >= 4) {
        descriptor[10] = 0x04;
        descriptor[11] = 0x11;
        // The count sits in the upper six bits, so 3 is stored as 12 and takes 0.75 MHz off the
        // rounded clock: 170 becomes 169.25 MHz. The two low bits and the next byte stay zero,
        // which sets no limit on the active width.
        descriptor[12] = uint8_t(range.clockQuartersOff << 2);
        descriptor[13] = 0;
        descriptor[14] = 0x40; /* 16:9 */
        descriptor[15] = uint8_t(0x20 | (range.reducedBlanking ? 0x10 : 0) | 0x08);
        descriptor[16] = 0;
        descriptor[17] = 60;
        return;
    }
    descriptor[10] = revision >= 4 ? 0x01 : 0x00;
    descriptor[11] = 0x0a;
    for (std::size_t i = 12; i < kDescriptorSize; ++i)
        descriptor[i] = 0x20;
}

// Splits each size into a low byte and high bits packed with those of a neighbour. For 1920 pixels
// with a blanking of 280 (0x780 and 0x118), d[2] is 0x80, d[3] is 0x18 and d[4] is 0x71.
void putTiming(uint8_t *d, const DisplayTiming::Timing &t)
{
    /* A descriptor counts an interlaced timing's field. */
    const int fields = t.interlaced ? 2 : 1;
    const int hBlank = t.hTotal - t.hDisplay;
    const int hFront = t.hSyncStart - t.hDisplay;
    const int vActive = t.vDisplay / fields;
    // An interlaced frame has an odd number of lines, so one is dropped before halving: 1125 lines
    // with 1080 shown give 562 - 540 = 22 blank lines for the field.
    const int vBlank = (t.vTotal - (t.interlaced ? 1 : 0)) / fields - vActive;
    const int vFront = (t.vSyncStart - t.vDisplay) / fields;
    const int vSync = t.vSyncWidth / fields;
    // Units of 10 kHz, rounded to the nearest and stored low byte first: 148.5 MHz is 14850, or
    // 0x3a02, written as 02 3a. The 16 bits reach 655.35 MHz.
    const unsigned clock = unsigned((t.pixelClockHz + 5000) / 10000);
    d[0] = uint8_t(clock);
    d[1] = uint8_t(clock >> 8);
    d[2] = uint8_t(t.hDisplay);
    d[3] = uint8_t(hBlank);
    d[4] = uint8_t(((t.hDisplay >> 8) << 4) | ((hBlank >> 8) & 0x0f));
    d[5] = uint8_t(vActive);
    d[6] = uint8_t(vBlank);
    d[7] = uint8_t(((vActive >> 8) << 4) | ((vBlank >> 8) & 0x0f));
    d[8] = uint8_t(hFront);
    d[9] = uint8_t(t.hSyncWidth);
    d[10] = uint8_t(((vFront & 0x0f) << 4) | (vSync & 0x0f));
    // The top two bits of each porch and sync: the horizontal ones have 10 bits in all, the
    // vertical ones 6.
    d[11] = uint8_t((((hFront >> 8) & 3) << 6) | (((t.hSyncWidth >> 8) & 3) << 4) | (((vFront >> 4) & 3) << 2) |
                    ((vSync >> 4) & 3));
    d[12] = 0x58; /* 600 x 340 mm */
    d[13] = 0x54;
    d[14] = 0x21;
    d[15] = 0;
    d[16] = 0;
    const bool hPositive = t.hSyncPolarity == DisplayTiming::SyncPolarity::Positive;
    const bool vPositive = t.vSyncPolarity == DisplayTiming::SyncPolarity::Positive;
    // 0x18 declares separate digital syncs, which gives the two polarity bits their meaning. A
    // timing from progressiveTiming() ends up as 0x1a.
    d[17] = uint8_t((t.interlaced ? 0x80 : 0) | 0x18 | (vPositive ? 0x04 : 0) | (hPositive ? 0x02 : 0));
}

// Makes the block's 128 bytes add up to a multiple of 256. The outer mask matters when the other
// bytes already do so: 256 - 0 then becomes 0.
void putChecksum(uint8_t *block)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < kBlock; ++i)
        sum += block[i];
    block[kBlock - 1] = uint8_t((256 - (sum & 0xff)) & 0xff);
}

// Lays out the header, the data blocks, then the detailed timings, and leaves the remainder zero,
// which ends the list of timings.
Block ctaBlock(const std::vector<DisplayTiming::Timing> &timings, const std::vector<std::pair<int, bool>> &formats,
               bool preferredDetailed)
{
    Block block(kBlock, 0);
    block[0] = 0x02;
    block[1] = 0x03;
    /* Computer formats are underscanned; the preferred detailed timing is
     * native, so the first format code does not take its place. */
    block[3] = uint8_t(0x80 | (preferredDetailed ? 1 : 0));
    std::size_t at = 4;
    if (!formats.empty()) {
        // The block's type goes in the top three bits and its length in the five below, which
        // count up to 31 codes.
        block[at++] = uint8_t((2 << 5) | formats.size());
        // Only codes up to 64 have a native form: 16 becomes 0x90. With the bit set, a higher code
        // would read as a different format, so it is written plain.
        for (const auto &[vic, native] : formats)
            block[at++] = uint8_t(native && vic <= 64 ? (vic | 0x80) : vic);
    }
    /* A video capability block: the RGB quantization range is selectable. */
    block[at++] = uint8_t((7 << 5) | 2);
    block[at++] = 0x00;
    block[at++] = 0x4a; /* and formats underscanned */
    // Where the detailed timings begin, known only once the data blocks are written: 7 without
    // formats, 10 with two of them.
    block[2] = uint8_t(at);
    for (const DisplayTiming::Timing &timing : timings) {
        // The last byte is kept for the checksum. Without formats the timings start at 7 and six
        // fit, ending at 115; a seventh throws.
        if (at + kDescriptorSize > kBlock - 1)
            throw std::length_error("the CTA extension has no room for another detailed timing");
        putTiming(&block[at], timing);
        at += kDescriptorSize;
    }
    putChecksum(block.data());
    return block;
}

} // namespace

EdidRange rangeLimits(int minVerticalHz, int maxVerticalHz, int minHorizontalKHz, int maxHorizontalKHz,
                      int maxPixelClockMHz)
{
    EdidRange range;
    range.minVerticalHz = minVerticalHz;
    range.maxVerticalHz = maxVerticalHz;
    range.minHorizontalKHz = minHorizontalKHz;
    range.maxHorizontalKHz = maxHorizontalKHz;
    range.maxPixelClockMHz = maxPixelClockMHz;
    return range;
}

EdidBuilder::EdidBuilder() = default;

// The digit after "1.", so 3 or 4. Below 4, bytes() leaves out the CVT form and refuses rates
// above 255.
EdidBuilder &EdidBuilder::version(int revision)
{
    m_revision = revision;
    return *this;
}

EdidBuilder &EdidBuilder::analogInput()
{
    m_digital = false;
    return *this;
}

EdidBuilder &EdidBuilder::maker(const std::string &pnpId)
{
    m_maker = pnpId;
    return *this;
}

EdidBuilder &EdidBuilder::productCode(uint16_t code)
{
    m_productCode = code;
    return *this;
}

EdidBuilder &EdidBuilder::serialNumber(uint32_t serial)
{
    m_serialNumber = serial;
    return *this;
}

EdidBuilder &EdidBuilder::serialText(const std::string &text)
{
    m_serialText = text;
    return *this;
}

EdidBuilder &EdidBuilder::name(const std::string &text)
{
    m_name = text;
    return *this;
}

EdidBuilder &EdidBuilder::manufactured(int week, int year)
{
    m_week = week;
    m_year = year;
    return *this;
}

// A second call replaces the first limits. The separate flag is needed because a default EdidRange
// already holds usable limits and so cannot stand for "none".
EdidBuilder &EdidBuilder::range(const EdidRange &range)
{
    m_hasRange = true;
    m_range = range;
    return *this;
}

EdidBuilder &EdidBuilder::detailedTiming(const DisplayTiming::Timing &timing)
{
    m_timings.push_back(timing);
    return *this;
}

EdidBuilder &EdidBuilder::videoFormat(int vic, bool native)
{
    m_videoFormats.emplace_back(vic, native);
    m_cta = true;
    return *this;
}

EdidBuilder &EdidBuilder::ctaExtension()
{
    m_cta = true;
    return *this;
}

std::vector<uint8_t> EdidBuilder::bytes() const
{
    Block base(kBlock, 0);
    const uint8_t header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::copy(std::begin(header), std::end(header), base.begin());
    // Three capital letters, five bits each with A as 1: "QXV" is 17, 24 and 22, giving 0x4716.
    // The code needs all three letters present. This number is stored high byte first, unlike the
    // product code and serial number after it.
    const unsigned id = unsigned(((m_maker[0] - 'A' + 1) << 10) | ((m_maker[1] - 'A' + 1) << 5) |
                                 (m_maker[2] - 'A' + 1));
    base[8] = uint8_t(id >> 8);
    base[9] = uint8_t(id);
    base[10] = uint8_t(m_productCode);
    base[11] = uint8_t(m_productCode >> 8);
    for (int i = 0; i < 4; ++i)
        base[12 + i] = uint8_t(m_serialNumber >> (8 * i));
    base[16] = uint8_t(m_week);
    base[17] = uint8_t(m_year - 1990);
    base[18] = 1;
    base[19] = uint8_t(m_revision);
    /* Digital (1.4: 8 bits, DisplayPort), or analog at 0.7 V. */
    base[20] = !m_digital ? 0x00 : m_revision >= 4 ? 0xa5 : 0x80;
    base[21] = 60;
    base[22] = 34;
    base[23] = 120; /* gamma 2.2 */
    /* The first detailed timing is preferred; with limits, 1.4 takes any
     * timing inside them and 1.3 any that default GTF makes. */
    /* The chromaticities below are sRGB's, which a monitor says it uses. */
    base[24] = uint8_t(0x04 | 0x02 | (m_hasRange ? 0x01 : 0x00));
    const uint8_t chromaticity[] = {0xee, 0x91, 0xa3, 0x54, 0x4c, 0x99, 0x26, 0x0f, 0x50, 0x54};
    std::copy(std::begin(chromaticity), std::end(chromaticity), base.begin() + 25);
    /* 640x480 at 60 Hz, which every monitor must take. */
    base[35] = 0x20;
    // Pairs of 01 01 mark the eight standard timing entries as unused; zeros would not.
    for (std::size_t i = 38; i < 54; ++i)
        base[i] = 0x01;

    std::vector<std::pair<uint8_t, std::string>> texts;
    if (!m_name.empty())
        texts.emplace_back(0xfc, m_name);
    if (!m_serialText.empty())
        texts.emplace_back(0xff, m_serialText);
    const std::size_t others = texts.size() + (m_hasRange ? 1 : 0);
    if (others > kDescriptorSlots)
        throw std::length_error("more descriptors than the base block has room for");
    // Name, serial text and limits take at most three slots, so at least one timing stays in the
    // base block. Five timings with a name and limits put two here and three in the extension.
    const std::size_t inBase = std::min(m_timings.size(), kDescriptorSlots - others);
    std::size_t slot = 0;
    // Timings go first because the preferred one must sit in the first slot.
    for (; slot < inBase; ++slot)
        putTiming(&base[kFirstDescriptor + slot * kDescriptorSize], m_timings[slot]);
    for (const auto &[tag, text] : texts)
        putDescriptorText(&base[kFirstDescriptor + slot++ * kDescriptorSize], tag, text);
    if (m_hasRange)
        putRange(&base[kFirstDescriptor + slot++ * kDescriptorSize], m_range, m_revision);
    for (; slot < kDescriptorSlots; ++slot)
        base[kFirstDescriptor + slot * kDescriptorSize + 3] = 0x10; /* dummy */

    const std::vector<DisplayTiming::Timing> rest(m_timings.begin() + std::ptrdiff_t(inBase), m_timings.end());
    const bool cta = m_cta || !rest.empty();
    // The count of extensions is covered by the checksum, so it has to be set before it.
    base[126] = cta ? 1 : 0;
    putChecksum(base.data());
    if (!cta)
        return base;
    // The last argument asks whether there is any detailed timing at all, including those that
    // went into the base block.
    const Block extension = ctaBlock(rest, m_videoFormats, !m_timings.empty());
    base.insert(base.end(), extension.begin(), extension.end());
    return base;
}

// Works on whole blocks only: a trailing piece shorter than 128 bytes is left as it is.
void EdidBuilder::fixChecksums(std::vector<uint8_t> &bytes)
{
    for (std::size_t at = 0; at + kBlock <= bytes.size(); at += kBlock)
        putChecksum(&bytes[at]);
}

// Adds the porches up into positions counted from the start of the active area: 1920, 88, 44 and
// 148 give a sync start of 2008 and a total of 2200. The polarities are fixed, horizontal positive
// and vertical negative.
DisplayTiming::Timing progressiveTiming(int width, int hFront, int hSync, int hBack, int height, int vFront,
                                        int vSync, int vBack, uint64_t clockKHz)
{
    DisplayTiming::Timing timing;
    timing.hDisplay = width;
    timing.hSyncStart = width + hFront;
    timing.hSyncWidth = hSync;
    timing.hTotal = width + hFront + hSync + hBack;
    timing.vDisplay = height;
    timing.vSyncStart = height + vFront;
    timing.vSyncWidth = vSync;
    timing.vTotal = height + vFront + vSync + vBack;
    timing.pixelClockHz = clockKHz * 1000;
    timing.hSyncPolarity = DisplayTiming::SyncPolarity::Positive;
    timing.vSyncPolarity = DisplayTiming::SyncPolarity::Negative;
    return timing;
}
