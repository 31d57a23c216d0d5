// The boot services' memory: pool blocks and pages, counted so that a test can see leaks, and with failures that a
// test can inject. A bad or double free is reported as misuse.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "uefi/BootServices.h"

namespace hosted {

class PoolMemory {
public:
    PoolMemory() = default;
    PoolMemory(const PoolMemory&) = delete;
    PoolMemory& operator=(const PoolMemory&) = delete;
    ~PoolMemory();

    // The services, as the boot services table offers them.
    EFI_STATUS AllocatePool(MemoryType type, usize size, void** buffer);
    EFI_STATUS FreePool(void* buffer);
    EFI_STATUS AllocatePages(AllocateType type, MemoryType memoryType, usize pages, u64* address);
    EFI_STATUS FreePages(u64 address, usize pages);
    EFI_STATUS GetMemoryMap(usize* size, void* map, usize* key, usize* descriptorSize, u32* version);

    // For the firmware's own use: a block handed to a caller, who frees it with FreePool. Null when injected
    // failures say so.
    void* Allocate(usize size);

    // The driver's `new (std::nothrow)`, which the images serve from the pool: counted, and failing, as the other
    // blocks are. Objects hold memory of the host's, so their blocks stay allocated after the boot whatever their
    // size. FreeObject is false for a block that is not one of these.
    void* AllocateObject(usize size, usize alignment);
    bool FreeObject(void* block);

    // Failure injection: after `after` more successful allocations, the next `count` fail.
    void FailNext(usize count, usize after = 0);
    // Allocations of more than `bytes` fail, until StopFailing().
    void FailAbove(usize bytes);
    void StopFailing();

    // Accounting. A mark is the number of allocations made so far; blocks allocated since a mark are newer.
    usize Outstanding() const;
    usize OutstandingBytes() const;
    // The most bytes that were outstanding at once, since the pool began or since ResetPeak.
    usize PeakBytes() const { return peakBytes_; }
    void ResetPeak() { peakBytes_ = bytes_; }
    usize Mark() const { return serial_; }
    struct Block {
        void* address;
        usize size;
        usize serial;
        bool pages;
    };
    std::vector<Block> OutstandingSince(usize mark) const;
    bool Owns(const void* buffer) const { return blocks_.contains(buffer); }
    usize FailedAllocations() const { return failed_; }

    // Who holds the pool: from now on, in every boot's pool, blocks of at least `bytes` remember the return
    // addresses of the calls that allocated them (offsets into the image that holds each), for a walk's report.
    static void RecordCallersFrom(usize bytes);
    struct Holder {
        usize size;
        std::vector<std::string> callers;  // "image+0xoffset", innermost first.
    };
    // The recorded blocks that are outstanding, largest first.
    std::vector<Holder> Holders() const;

    // A block that is meant to outlive the test, such as a cache that code keeps by design.
    void KeepAtEnd(const void* buffer);
    bool IsKept(const void* buffer) const;

private:
    struct Record {
        usize size;
        usize serial;
        MemoryType type;
        bool pages;
        bool keep;
        bool object = false;
        std::vector<void*> callers;
    };
    bool ShouldFail(usize size);
    void* Take(usize size, usize alignment, MemoryType type, bool pages);

    std::map<const void*, Record> blocks_;
    usize serial_ = 0;
    usize failed_ = 0;
    usize succeedBeforeFailing_ = 0;
    usize failCount_ = 0;
    std::optional<usize> failAbove_;
    usize mapKey_ = 1;
    usize bytes_ = 0;
    usize peakBytes_ = 0;
    static usize recordCallersFrom_;
};

}  // namespace hosted
