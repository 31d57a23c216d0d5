// The platform's default stores: a whole store of firmware NVRAM records, packed from the store's first byte, with a
// table of GUIDs at its end. A variable may have a chain of newer copies; the newest valid one counts. The stores come
// from NVRAM, where anyone may have written them, so every record is checked before a byte of it is believed.
#pragma once

#include <optional>

#include "Result.h"
#include "core/support/Strings.h"

// The signature and the fixed head of each record.
struct [[gnu::packed]] NvarRecordHead {
    std::array<char, 4> signature;
    u16 size;                // Of the whole record.
    std::array<u8, 3> next;  // From this record to the next, newer copy of the same variable.
    u8 flags;
};
static_assert(sizeof(NvarRecordHead) == 10);

namespace nvar {

inline constexpr u32 NoNewerCopy = 0xFFFFFF;

enum Flags : u8 {
    AsciiName = 0x02,
    InlineGuid = 0x04,
    DataOnly = 0x08,  // A newer copy: no GUID and no name.
    ExtendedHeader = 0x10,
    ValidVariable = 0x80,
    Erased = 0xFF,
};

inline constexpr u8 ExtendedChecksum = 0x01;

}  // namespace nvar

class NvarStore {
public:
    // Records start at `firstRecord`, unless the first variable lies further on. A store whose first record is not
    // valid and that holds no variable is empty.
    explicit NvarStore(Bytes store, usize firstRecord = 0);

    // The positions of the variables' first records, in store order.
    std::optional<usize> First() const;
    std::optional<usize> Next(usize record) const;

    // The size of the record's name, terminator included, when it names this variable.
    std::optional<usize> Match(usize record, StringView name, const Guid& guid) const;
    std::optional<usize> Find(StringView name, const Guid& guid) const;

    // The data of the newest valid copy in the chain that starts at `record`.
    Result<Bytes> Data(usize record, usize nameLength) const;
    // EFI_NOT_FOUND when the store does not hold the variable.
    Result<Bytes> Variable(StringView name, const Guid& guid) const;

private:
    bool Valid(usize record) const;
    std::optional<NvarRecordHead> Head(usize record) const;
    usize ExtendedHeaderSize(usize record, const NvarRecordHead& head) const;

    Bytes store_;
    usize end_;  // Where records end; the GUID table is behind the store's last byte, not behind this.
    usize first_;
};
