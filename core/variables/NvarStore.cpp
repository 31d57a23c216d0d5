#include "core/variables/NvarStore.h"

#include "core/support/ByteReader.h"

namespace {

constexpr std::array<char, 4> Signature{'N', 'V', 'A', 'R'};
constexpr usize SmallestRecord = 11;
constexpr usize ErasedSize = 0xFFFF;

u32 NextOffset(const NvarRecordHead& head)
{
    return head.next[0] | u32{head.next[1]} << 8 | u32{head.next[2]} << 16;
}

}  // namespace

NvarStore::NvarStore(Bytes store, usize firstRecord) : store_(store), end_(store.size()), first_(firstRecord)
{
    if (const auto first = First())
        first_ = *first;
    else if (!Valid(first_))
        end_ = first_ < end_ ? first_ : end_;
}

std::optional<NvarRecordHead> NvarStore::Head(usize record) const
{
    if (record >= end_)
        return std::nullopt;
    const auto head = ReadAt<NvarRecordHead>(store_.first(end_), record);
    return head ? std::optional(*head) : std::nullopt;
}

// With the extended-header flag the record's last two bytes give that header's size, which must leave the fixed head
// and the header's own flags byte in the record.
usize NvarStore::ExtendedHeaderSize(usize record, const NvarRecordHead& head) const
{
    if (!(head.flags & nvar::ExtendedHeader))
        return 0;
    const u16 size = *ReadAt<u16>(store_, record + head.size - sizeof(u16));
    return size >= 3 && size <= head.size - sizeof(NvarRecordHead) ? size : ErasedSize;
}

bool NvarStore::Valid(usize record) const
{
    const auto head = Head(record);
    if (!head || head->signature != Signature || head->flags == nvar::Erased || head->size == ErasedSize ||
        head->size < SmallestRecord || head->size > end_ - record)
        return false;
    if (const u32 next = NextOffset(*head); next != nvar::NoNewerCopy && (next < head->size || next > end_ - record))
        return false;
    const usize extended = ExtendedHeaderSize(record, *head);
    if (extended == ErasedSize)
        return false;
    if ((head->flags & nvar::ValidVariable) && extended > 0 &&
        (store_[record + head->size - extended] & nvar::ExtendedChecksum)) {
        const Bytes body = store_.subspan(record + sizeof(NvarRecordHead), head->size - sizeof(NvarRecordHead));
        const u8 sum = SumBytes(body) + store_[record + 4] + store_[record + 5] + head->flags;
        if (sum != 0)
            return false;
    }
    return true;
}

std::optional<usize> NvarStore::First() const
{
    if (!Valid(first_))
        return std::nullopt;
    const auto head = *Head(first_);
    if ((head.flags & nvar::ValidVariable) && !(head.flags & nvar::DataOnly))
        return first_;
    return Next(first_);
}

std::optional<usize> NvarStore::Next(usize record) const
{
    usize at = record;
    bool stepPast = Valid(at);
    for (;;) {
        if (stepPast) {
            at += Head(at)->size;
            if (at >= end_)
                return std::nullopt;
        }
        if (!Valid(at)) {
            // A damaged record is passed over by its size, as long as that still leads somewhere.
            const auto size = ReadAt<u16>(store_.first(end_), at + 4);
            if (!size || *size == ErasedSize || *size < SmallestRecord || *size > end_ - at)
                return std::nullopt;
            at += *size;
            stepPast = false;
            continue;
        }
        const u8 flags = Head(at)->flags;
        if ((flags & nvar::ValidVariable) && !(flags & nvar::DataOnly))
            return at;
        stepPast = true;
    }
}

std::optional<usize> NvarStore::Match(usize record, StringView name, const Guid& guid) const
{
    if (!Valid(record))
        return std::nullopt;
    const auto head = *Head(record);
    if (head.flags & nvar::DataOnly)
        return std::nullopt;
    ByteReader in(store_.subspan(record + sizeof(head), head.size - sizeof(head)));
    Guid stored;
    if (head.flags & nvar::InlineGuid) {
        const auto inline_ = in.Read<Guid>();
        if (!inline_)
            return std::nullopt;
        stored = *inline_;
    } else {
        const auto index = in.Read<u8>();
        const usize fromEnd = (usize{index.value_or(0)} + 1) * sizeof(Guid);
        if (!index || fromEnd > store_.size())
            return std::nullopt;
        stored = *ReadAt<Guid>(store_, store_.size() - fromEnd);
    }
    // An ASCII name has one byte a character; it matches the same letters in UCS-2.
    const auto nextChar = [&]() -> Result<char16_t> {
        if (head.flags & nvar::AsciiName)
            return char16_t{TRY(in.Read<u8>())};
        return in.Read<char16_t>();
    };
    const usize nameStart = in.Position();
    for (const char16_t wanted : name) {
        const auto c = nextChar();
        if (!c || *c != wanted || *c == 0)
            return std::nullopt;
    }
    const auto terminator = nextChar();
    if (!terminator || *terminator != 0 || stored != guid)
        return std::nullopt;
    return in.Position() - nameStart;
}

std::optional<usize> NvarStore::Find(StringView name, const Guid& guid) const
{
    for (auto record = First(); record; record = Next(*record))
        if (const auto nameLength = Match(*record, name, guid))
            return *record;
    return std::nullopt;
}

Result<Bytes> NvarStore::Data(usize record, usize nameLength) const
{
    if (!Valid(record))
        return Error(EFI_NOT_FOUND);
    // Every next offset is at least its record's size, so the chain only runs forward and ends.
    usize newest = record;
    for (u32 next = NextOffset(*Head(newest)); next != nvar::NoNewerCopy; next = NextOffset(*Head(newest))) {
        if (!Valid(newest + next))
            break;
        newest += next;
    }
    const auto head = *Head(newest);
    const usize dataOffset = head.flags & nvar::DataOnly
                                 ? sizeof(head)
                                 : sizeof(head) + (head.flags & nvar::InlineGuid ? sizeof(Guid) : 1) + nameLength;
    const usize extended = ExtendedHeaderSize(newest, head);
    if (dataOffset + extended > head.size)
        return Error(EFI_COMPROMISED_DATA);
    return store_.subspan(newest + dataOffset, head.size - dataOffset - extended);
}

Result<Bytes> NvarStore::Variable(StringView name, const Guid& guid) const
{
    const auto record = Find(name, guid);
    if (!record)
        return Error(EFI_NOT_FOUND);
    return Data(*record, *Match(*record, name, guid));
}
