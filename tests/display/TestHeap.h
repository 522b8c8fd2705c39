/* SPDX-License-Identifier: MIT */
/* What the manager tests' array heap (TestHeap.cpp) does to new[]. */
#ifndef DRELLIK_TESTHEAP_H
#define DRELLIK_TESTHEAP_H

#include <cstddef>
#include <cstdint>

/* Every byte of a new array block, before its constructors run. */
constexpr uint8_t kDirtyByte = 0xC5;
/* The largest array block the heap hands out. */
constexpr std::size_t kLargestBlock = std::size_t(64) << 20;

#endif
