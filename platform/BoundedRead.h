/* SPDX-License-Identifier: MIT */
/*
 * The reading loop both platforms' files share: up to the end, or to one
 * byte beyond the limit, which tells an input at the limit from one past
 * it without reading a stream that may never end.
 */
#ifndef DRELLIK_BOUNDEDREAD_H
#define DRELLIK_BOUNDEDREAD_H

#include "FilePlatform.h"

#include <algorithm>
#include <cstdint>

namespace FilePlatform {

/* readSome(buffer, size, error) gives the bytes it read, 0 at the end, or
 * -1 with the system's reason in error. */
template <typename ReadSome>
ReadResult readBounded(std::size_t limit, ReadSome readSome)
{
    constexpr std::size_t kChunk = 64 * 1024;
    ReadResult result;
    std::string &contents = result.contents;
    while (contents.size() <= limit) {
        const std::size_t start = contents.size();
        contents.resize(start + std::min(kChunk, limit + 1 - start));
        const int64_t got = readSome(&contents[start], contents.size() - start, result.error);
        if (got < 0) {
            contents.clear();
            return result;
        }
        contents.resize(start + std::size_t(got));
        if (got == 0)
            break;
    }
    if (contents.size() > limit) {
        contents.clear();
        result.outcome = ReadOutcome::TooLarge;
        return result;
    }
    result.outcome = ReadOutcome::Read;
    return result;
}

/* The outcome for a file whose size is known to be beyond the limit. */
inline ReadResult tooLarge()
{
    ReadResult result;
    result.outcome = ReadOutcome::TooLarge;
    return result;
}

} // namespace FilePlatform

#endif
