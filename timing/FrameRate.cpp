/* SPDX-License-Identifier: MIT */
#include "FrameRate.h"

#include <numeric>

namespace DisplayTiming {

namespace {

/* Nine digits at most, so that no product of a rate and a frame's pixels
 * leaves 128 bits, nor a numerator 64. */
constexpr std::size_t kMaxDigits = 9;

bool readDigits(const std::string &text, int64_t &value)
{
    // The length limit keeps stoll from overflowing, and the digit check refuses the signs and
    // leading spaces that stoll would accept.
    if (text.empty() || text.size() > kMaxDigits || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoll(text);
    return true;
}

int64_t powerOfTen(std::size_t exponent)
{
    int64_t power = 1;
    while (exponent-- > 0)
        power *= 10;
    return power;
}

} // namespace

FrameRate frameRate(int64_t numerator, int64_t denominator)
{
    // The sign moves to the numerator, because whole() and operator== compare the fields as they
    // stand.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // The divisor is 0 only when both numbers are 0, and they are then left undivided. A zero rate
    // otherwise becomes 0/1.
    const int64_t divisor = std::gcd(numerator, denominator);
    FrameRate rate;
    rate.numerator = divisor > 0 ? numerator / divisor : numerator;
    rate.denominator = divisor > 0 ? denominator / divisor : denominator;
    return rate;
}

bool readFrameRate(const std::string &text, FrameRate &rate)
{
    int64_t numerator = 0;
    int64_t denominator = 1;
    // The slash is looked for first, so "59.94/2" is refused by readDigits for its point.
    if (const std::size_t slash = text.find('/'); slash != std::string::npos) {
        if (!readDigits(text.substr(0, slash), numerator) || !readDigits(text.substr(slash + 1), denominator)
            || denominator == 0)
            return false;
    } else if (const std::size_t point = text.find('.'); point != std::string::npos) {
        const std::string whole = text.substr(0, point);
        const std::string decimals = text.substr(point + 1);
        // The digits on both sides are read as one number and share the nine-digit limit: "59.94"
        // is 5994 over 100, reduced to 2997/50. ".5" and "5." are refused.
        if (whole.size() + decimals.size() > kMaxDigits || !readDigits(whole + decimals, numerator)
            || whole.empty() || decimals.empty())
            return false;
        denominator = powerOfTen(decimals.size());
    } else if (!readDigits(text, numerator)) {
        return false;
    }
    rate = frameRate(numerator, denominator);
    return true;
}

std::string frameRateText(const FrameRate &rate)
{
    if (rate.whole())
        return std::to_string(rate.numerator);
    // A denominator of twos and fives only ends as a decimal.
    int64_t rest = rate.denominator;
    std::size_t decimals = 0;
    // Each pass is one decimal place: 50 goes to 5 and then 1, so two places, while 1001 stays as
    // it is and is written as a fraction. The denominator must not be 0, which would never leave
    // the loop.
    while (rest % 10 == 0 || rest % 5 == 0 || rest % 2 == 0) {
        rest /= rest % 10 == 0 ? 10 : rest % 5 == 0 ? 5 : 2;
        ++decimals;
    }
    if (rest != 1 || decimals > kMaxDigits)
        return std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator);
    const int64_t scale = powerOfTen(decimals);
    // The scale is a multiple of the denominator, so nothing is rounded: 2997/50 gives 2997 x 2 =
    // 5994, then 59 and 94.
    const int64_t scaled = rate.numerator * (scale / rate.denominator);
    std::string fraction = std::to_string(scaled % scale);
    // Leading zeros of the fraction are lost as a number: 1/20 scales to 5, which must become "05"
    // to give 0.05.
    fraction.insert(0, decimals - fraction.size(), '0');
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return std::to_string(scaled / scale) + "." + fraction;
}

} // namespace DisplayTiming
