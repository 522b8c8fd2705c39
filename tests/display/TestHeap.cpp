/* SPDX-License-Identifier: MIT */
/* The heap the manager tests run on, for array allocations: every block
 * comes filled with a pattern, never zeroed by chance, so a buffer the
 * manager forgets to zero shows it; and blocks above kLargestBlock are
 * refused, as on a machine without that memory, so a count the library
 * reports can exceed what the manager can allocate without the test
 * taking the memory for real. */
#include "TestHeap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

void *dirtyBlock(std::size_t size) noexcept
{
    if (size > kLargestBlock)
        return nullptr;
    void *block = std::malloc(size ? size : 1);
    if (block)
        std::memset(block, kDirtyByte, size);
    return block;
}

} // namespace

void *operator new[](std::size_t size)
{
    if (void *block = dirtyBlock(size))
        return block;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return dirtyBlock(size);
}

void operator delete[](void *block) noexcept
{
    std::free(block);
}

void operator delete[](void *block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    std::free(block);
}
