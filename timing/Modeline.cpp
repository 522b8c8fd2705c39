/* SPDX-License-Identifier: MIT */
#include "Modeline.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace DisplayTiming {

namespace {

/* X11's names for the fields, so that a refusal points at the place. */
constexpr const char *kFieldNames[] = {"clock", "hdisp",      "hsyncstart", "hsyncend", "htotal",
                                       "vdisp", "vsyncstart", "vsyncend",   "vtotal"};
// Must match the length of kFieldNames, which fieldPlace indexes without a check. Field 0 is the
// clock; 1 to 4 are horizontal and 5 to 8 vertical.
constexpr int kFieldCount = 9;

/* Larger positions are not typing errors worth a special message, but
 * they must not overflow; the record's own limit is checked later. */
constexpr int64_t kMaxPosition = 1000000;
/* A clock beyond any display link, in MHz. */
constexpr double kMaxClockMHz = 1000000.0;

struct Token {
    std::string text;
    // Set when the word stood in double quotes, which text leaves out. Such a word is never a
    // keyword, and as the first word it is a name even if it looks like a number.
    bool quoted = false;
};

std::string lowered(const std::string &text)
{
    std::string result = text;
    // The cast is needed because tolower is undefined for a negative char, which a byte above 127
    // can be.
    for (char &c : result)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// candidatesOf drops these lines before splitting them, so that they do not count as modelines.
bool isBlankOrComment(const std::string &line)
{
    for (char c : line) {
        if (c == '#')
            return true;
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

/* Words split at white space; a quoted name is one word, and a # outside
 * quotes starts a comment. */
bool tokenize(const std::string &line, std::vector<Token> &tokens, std::string &error)
{
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "the mode name's closing quote is missing";
                return false;
            }
            // The length leaves out both quotes: for "ab" at i = 0 the closing quote is at 3, and
            // two characters are taken from 1.
            tokens.push_back(Token{line.substr(i + 1, end - i - 1), true});
            i = end + 1;
        } else {
            std::size_t end = i;
            // A quote ends a bare word and starts the next one. A # inside a word stays part of
            // it, since only one at the start of a word is taken as a comment.
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != '"')
                ++end;
            tokens.push_back(Token{line.substr(i, end - i), false});
            i = end;
        }
    }
    return true;
}

// Takes an optional sign and digits with at most one point. This is stricter than strtod, which
// would also read exponents, hexadecimal, "inf" and "nan". ".5" and "5." pass; "-" and "." do not,
// having no digit.
bool isNumberText(const std::string &text)
{
    if (text.empty())
        return false;
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::string fieldPlace(int field)
{
    // The index counts from 0 and the message from 1, so index 1 reads "hdisp (field 2)".
    return std::string(kFieldNames[field]) + " (field " + std::to_string(field + 1) + ")";
}

bool readClock(const std::string &text, uint64_t &clockHz, std::string &error)
{
    if (!isNumberText(text)) {
        error = fieldPlace(0) + ": '" + text + "' is not a number of MHz"
            + (text.find(',') != std::string::npos ? " (its decimals follow a point, not a comma)" : "");
        return false;
    }
    const double mhz = std::strtod(text.c_str(), nullptr);
    if (mhz <= 0.0) {
        error = fieldPlace(0) + ": the clock must be more than 0 MHz, not " + text;
        return false;
    }
    if (mhz > kMaxClockMHz) {
        error = fieldPlace(0) + ": " + text + " MHz is out of range";
        return false;
    }
    // Adding a half before the cut rounds to the nearest Hz, so a product that lands just under
    // 25175000 still gives 25175000. The range check above keeps the value far inside 64 bits.
    clockHz = uint64_t(mhz * 1e6 + 0.5);
    return true;
}

bool readPosition(int field, const std::string &text, int32_t &value, std::string &error)
{
    // isNumberText lets a point through for the clock's sake, so positions refuse it here, even in
    // "1920.0".
    if (!isNumberText(text) || text.find('.') != std::string::npos) {
        error = fieldPlace(field) + ": '" + text + "' is not a whole number";
        return false;
    }
    // The sign alone decides, so "-0" is refused as well.
    if (text[0] == '-') {
        error = fieldPlace(field) + ": " + text + " is negative";
        return false;
    }
    const std::string digits = text[0] == '+' ? text.substr(1) : text;
    // kMaxPosition has seven digits, so longer text is refused before stoll could overflow.
    // Leading zeros count towards the length: "00001920" is out of range.
    if (digits.size() > 7 || std::stoll(digits) > kMaxPosition) {
        error = fieldPlace(field) + ": " + text + " is out of range";
        return false;
    }
    value = int32_t(std::stoll(digits));
    return true;
}

/* X11's order for one direction: display <= sync start < sync end <=
 * total, with something displayed. */
std::string directionProblem(int first, const int32_t values[4])
{
    // first is the kFieldNames index of the direction's display value, 1 or 5, so that a message
    // names the right field. Negative values were already refused by readPosition, so comparing
    // with 0 is enough.
    if (values[0] == 0)
        return fieldPlace(first) + ": nothing displayed";
    for (int i = 1; i < 4; ++i) {
        // Only the sync end must be strictly greater, since an equal value would be a sync of no
        // width. For 1920 2008 2008 2200 the message is "hsyncend (field 4): 2008 must come after
        // hsyncstart 2008".
        const bool syncEnd = i == 2;
        if (values[i] < values[i - 1] || (syncEnd && values[i] == values[i - 1])) {
            return fieldPlace(first + i) + ": " + std::to_string(values[i])
                + (syncEnd ? " must come after " : " comes before ") + kFieldNames[first + i - 1] + " "
                + std::to_string(values[i - 1]);
        }
    }
    return std::string();
}

struct Flags {
    SyncPolarity hSync = SyncPolarity::Unspecified;
    SyncPolarity vSync = SyncPolarity::Unspecified;
    bool interlaced = false;
    // The polarity flags in the operator's own spelling, separated by spaces, for the note
    // addNotes writes. Empty when none was given.
    std::string polarityText;
};

bool setPolarity(SyncPolarity &polarity, SyncPolarity value, const std::string &flag, std::string &error)
{
    // The same polarity given twice is accepted; only the opposite one is refused.
    if (polarity != SyncPolarity::Unspecified && polarity != value) {
        error = "flag '" + flag + "' contradicts the polarity given before it";
        return false;
    }
    polarity = value;
    return true;
}

bool readFlag(const std::string &flag, Flags &flags, std::string &error)
{
    // Flags match in any case, while the messages and polarityText keep the spelling given.
    const std::string name = lowered(flag);
    bool ok = true;
    if (name == "+hsync" || name == "-hsync")
        ok = setPolarity(flags.hSync, name[0] == '+' ? SyncPolarity::Positive : SyncPolarity::Negative, flag, error);
    else if (name == "+vsync" || name == "-vsync")
        ok = setPolarity(flags.vSync, name[0] == '+' ? SyncPolarity::Positive : SyncPolarity::Negative, flag, error);
    else if (name == "interlace")
        flags.interlaced = true;
    else if (name == "doublescan")
        error = "flag 'DoubleScan': the driver's record cannot describe a line-doubled mode";
    else
        error = "flag '" + flag + "' is not supported (+HSync, -HSync, +VSync, -VSync and Interlace are)";
    // Two kinds of failure meet here: setPolarity returns false, but the unsupported flags only
    // fill in error. The caller must therefore pass error in empty.
    if (!ok || !error.empty())
        return false;
    if (name != "interlace")
        flags.polarityText += (flags.polarityText.empty() ? "" : " ") + flag;
    return true;
}

ModelineResult refusal(const std::string &error)
{
    // Built from a fresh result, so a name or clock that parseModeline had already filled in is
    // not returned with the error.
    ModelineResult result;
    result.error = error;
    return result;
}

void addNotes(ModelineResult &result, const std::string &givenClock, const Flags &flags)
{
    const Timing &timing = result.timing;
    // The note appears only when recording changes the clock: 25.175 MHz lies between two 10 kHz
    // steps, 148.5 MHz on one. The clock is quoted as the operator typed it.
    if (asRecorded(timing).pixelClockHz != timing.pixelClockHz) {
        result.notes.push_back("the clock " + givenClock + " MHz is rounded to "
                               + formatClockMHz(asRecorded(timing).pixelClockHz)
                               + ": the driver's record holds it in 10 kHz steps");
    }
    if (!flags.polarityText.empty()) {
        result.notes.push_back("the sync polarities (" + flags.polarityText
                               + ") are dropped: the driver's record has none");
    }
}

std::string clockText(uint64_t clockHz)
{
    int decimals = 2;
    uint64_t step = 10000;
    // Starts at two decimals, which is 10 kHz, and adds places until the clock is written exactly:
    // 25175000 leaves 5000 at the first step and nothing at 1000, so three decimals. Six decimals
    // are single Hz, so no clock needs more.
    while (clockHz % step != 0 && decimals < 6) {
        ++decimals;
        step /= 10;
    }
    const std::string text = formatClockMHz(clockHz, decimals);
    // Cuts the last four characters of formatClockMHz's text, which must be just the part that a
    // modeline's bare clock number does without.
    return text.substr(0, text.size() - 4);
}

const char *polarityFlag(SyncPolarity polarity, const char *positive, const char *negative)
{
    switch (polarity) {
    case SyncPolarity::Positive:
        return positive;
    case SyncPolarity::Negative:
        return negative;
    case SyncPolarity::Unspecified:
        break;
    }
    // Null makes formatModeline leave the flag out, so an unspecified polarity stays unspecified
    // when the line is read back.
    return nullptr;
}

/* A first word made of digits, points, commas and signs is a clock
 * typed wrong ("25,175"), not a mode's name; a name has a letter or a
 * mark of its own ("1920x1080_60.00"), quoted or, as a shell leaves it,
 * not. */
bool looksLikeNumber(const std::string &text)
{
    return !text.empty() && text.find_first_not_of("0123456789.,+-") == std::string::npos;
}

bool isKeyword(const Token &token, const char *keyword)
{
    return !token.quoted && lowered(token.text) == keyword;
}

/* One modeline of the text: its words after the keyword, or why the
 * line could not be split into words. */
struct Candidate {
    std::vector<Token> tokens;
    // Reported only if this candidate is the one chosen, so a broken line elsewhere in the text
    // does not spoil a good one.
    std::string error;
    // Set when Modeline or --newmode introduced the line. One such line makes candidatesOf drop
    // those without it.
    bool keyword = false;

    std::string name() const
    {
        // An empty name means that the fields start at the first word; parseModeline relies on
        // this to find the clock.
        if (tokens.empty() || (!tokens[0].quoted && looksLikeNumber(tokens[0].text)))
            return std::string();
        return tokens[0].text;
    }
};

/* The words of a line less what introduces a modeline in the tools'
 * output and X11's configuration: "Modeline" (cvt, gtf, edid-decode -X,
 * a Monitor or Modes section) or "xrandr --newmode". */
Candidate candidateOf(const std::string &line)
{
    Candidate candidate;
    // A line that cannot be split keeps the words read so far, and its keyword stays false.
    if (!tokenize(line, candidate.tokens, candidate.error))
        return candidate;
    std::vector<Token> &tokens = candidate.tokens;
    std::size_t skip = 0;
    if (!tokens.empty() && isKeyword(tokens[0], "xrandr"))
        ++skip;
    // "xrandr" counts only together with the word after it. Without --newmode or Modeline there,
    // nothing is removed and "xrandr" stays the first word.
    if (skip < tokens.size() && (isKeyword(tokens[skip], "--newmode") || isKeyword(tokens[skip], "modeline"))) {
        ++skip;
        candidate.keyword = true;
    }
    tokens.erase(tokens.begin(), tokens.begin() + std::ptrdiff_t(candidate.keyword ? skip : 0));
    return candidate;
}

/* The modelines of a text. Where some line starts with a keyword, only
 * those are modelines, so that a whole configuration section or
 * edid-decode's report around them can be pasted; otherwise every line
 * but blank and comment lines is one. */
std::vector<Candidate> candidatesOf(const std::string &text)
{
    std::vector<Candidate> all;
    std::istringstream lines(text);
    std::string line;
    bool keywords = false;
    while (std::getline(lines, line)) {
        if (isBlankOrComment(line))
            continue;
        all.push_back(candidateOf(line));
        keywords = keywords || all.back().keyword;
    }
    if (!keywords)
        return all;
    std::vector<Candidate> keyworded;
    for (Candidate &candidate : all) {
        if (candidate.keyword)
            keyworded.push_back(std::move(candidate));
    }
    return keyworded;
}

std::string quotedNames(const std::vector<const Candidate *> &candidates)
{
    std::string text;
    for (const Candidate *candidate : candidates) {
        const std::string name = candidate->name();
        // Candidates without a name are listed too, so that the list agrees with the number in the
        // message.
        text += (text.empty() ? "" : ", ") + (name.empty() ? std::string("one without a name") : "\"" + name + "\"");
    }
    return text;
}

/* The one modeline asked for: the only one, or the one of that name. */
const Candidate *chooseCandidate(const std::vector<Candidate> &candidates, const std::string &wanted,
                                 ModelineResult &result)
{
    // These point into candidates, as does the returned pointer, so the caller's vector must
    // outlive them and stay unchanged.
    std::vector<const Candidate *> chosen;
    std::vector<const Candidate *> all;
    for (const Candidate &candidate : candidates) {
        all.push_back(&candidate);
        // With no name wanted every candidate is chosen, which succeeds only if there is just one.
        // Two modelines of the same name remain ambiguous even when that name is asked for.
        if (wanted.empty() || candidate.name() == wanted)
            chosen.push_back(&candidate);
    }
    if (chosen.size() == 1)
        return chosen.front();
    if (candidates.empty()) {
        result.error = "no modeline given";
    } else if (chosen.empty()) {
        result.error = "no modeline is named \"" + wanted + "\"; given: " + quotedNames(all);
    } else {
        result.error = std::to_string(chosen.size()) + " modelines given" + (wanted.empty() ? "" : " named so") + ": "
            + quotedNames(chosen);
        // Tells a caller that the text held several matches, apart from the refusals for none
        // given or none of that name.
        result.ambiguous = true;
    }
    return nullptr;
}

} // namespace

ModelineResult parseModeline(const std::string &text, const std::string &name)
{
    const std::vector<Candidate> candidates = candidatesOf(text);
    ModelineResult result;
    const Candidate *candidate = chooseCandidate(candidates, name, result);
    if (!candidate)
        return result;
    // Checked before the words are used, since they may stop where the split failed.
    if (!candidate->error.empty())
        return refusal(candidate->error);
    const std::vector<Token> &tokens = candidate->tokens;
    std::string error;
    // Index of the clock among the words: 1 after a name, else 0. A name comes from the first
    // word, so next never passes the number of words.
    std::size_t next = 0;
    result.name = candidate->name();
    if (!result.name.empty())
        ++next;
    if (result.name.size() > kMaxModelineNameLength)
        return refusal("the mode name is longer than " + std::to_string(kMaxModelineNameLength)
                       + " bytes, the most a modeline's name may have");

    if (tokens.size() - next < std::size_t(kFieldCount)) {
        // The count of words present is also the index of the first one missing: with eight,
        // fieldPlace(8) names vtotal.
        const int missing = int(tokens.size() - next);
        return refusal("the modeline ends before " + fieldPlace(missing) + "; it needs " + std::to_string(kFieldCount)
                       + " numbers after the name");
    }
    const std::string &clock = tokens[next].text;
    // The eight positions without the clock, so field n is at n - 1: the first four are
    // horizontal, the last four vertical.
    int32_t values[kFieldCount - 1] = {};
    if (!readClock(clock, result.timing.pixelClockHz, error))
        return refusal(error);
    for (int field = 1; field < kFieldCount; ++field) {
        if (!readPosition(field, tokens[next + std::size_t(field)].text, values[field - 1], error))
            return refusal(error);
    }
    std::string problem = directionProblem(1, values);
    if (problem.empty())
        problem = directionProblem(5, values + 4);
    if (!problem.empty())
        return refusal(problem);

    Flags flags;
    // Every word after the nine numbers is read as a flag, so a tenth number is refused as an
    // unsupported one.
    for (std::size_t i = next + std::size_t(kFieldCount); i < tokens.size(); ++i) {
        if (!readFlag(tokens[i].text, flags, error))
            return refusal(error);
    }

    Timing &timing = result.timing;
    timing.hDisplay = values[0];
    timing.hSyncStart = values[1];
    // A modeline gives where the sync ends, Timing how wide it is: 2008 and 2052 give 44.
    // directionProblem has made sure that this is more than 0.
    timing.hSyncWidth = values[2] - values[1];
    timing.hTotal = values[3];
    timing.vDisplay = values[4];
    timing.vSyncStart = values[5];
    timing.vSyncWidth = values[6] - values[5];
    timing.vTotal = values[7];
    timing.hSyncPolarity = flags.hSync;
    timing.vSyncPolarity = flags.vSync;
    timing.interlaced = flags.interlaced;
    // The timing must be complete by now, as addNotes compares it with its recorded form.
    addNotes(result, clock, flags);
    result.ok = true;
    return result;
}

std::string formatModeline(const Timing &timing, const std::string &name)
{
    std::ostringstream line;
    // The reverse of parseModeline: the sync ends are start plus width again, and the clock is
    // exact to the Hz. The name is written without escaping, so it must hold no double quote if
    // the line is to be read back.
    line << "Modeline \"" << name << "\" " << clockText(timing.pixelClockHz) << "  " << timing.hDisplay << ' '
         << timing.hSyncStart << ' ' << (timing.hSyncStart + timing.hSyncWidth) << ' ' << timing.hTotal << "  "
         << timing.vDisplay << ' ' << timing.vSyncStart << ' ' << (timing.vSyncStart + timing.vSyncWidth) << ' '
         << timing.vTotal;
    if (const char *flag = polarityFlag(timing.hSyncPolarity, "+HSync", "-HSync"))
        line << ' ' << flag;
    if (const char *flag = polarityFlag(timing.vSyncPolarity, "+VSync", "-VSync"))
        line << ' ' << flag;
    if (timing.interlaced)
        line << " Interlace";
    return line.str();
}

} // namespace DisplayTiming
