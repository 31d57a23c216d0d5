#include "core/variables/LoadOptions.h"

#include <algorithm>

#include "core/support/ByteReader.h"
#include "core/support/Format.h"

namespace {

// The head of a load option; the description and the device path follow.
struct [[gnu::packed]] LoadOptionHead {
    u32 attributes;
    u16 pathLength;
};
static_assert(sizeof(LoadOptionHead) == 6);

Result<LoadOptionRecord> ParseOption(u16 number, Bytes data)
{
    ByteReader in(data);
    const auto head = TRY(in.Read<LoadOptionHead>());
    LoadOptionRecord option{.number = number, .attributes = head.attributes, .description = TRY(in.ReadString())};
    const Bytes path = TRY(in.Take(head.pathLength));
    option.devicePath.assign(path.begin(), path.end());
    return option;
}

}  // namespace

LoadOptionRecord* LoadOptionList::Find(u16 number)
{
    const auto found = std::ranges::find(options_, number, &LoadOptionRecord::number);
    return found == options_.end() ? nullptr : &*found;
}

const LoadOptionRecord* LoadOptionList::Find(u16 number) const
{
    return const_cast<LoadOptionList*>(this)->Find(number);
}

u16 LoadOptionList::DisabledMarker() const
{
    u16 marker = 0xFFFF;
    while (Find(marker))
        --marker;
    return marker;
}

String LoadOptionList::VariableName(u16 number) const
{
    return FormatString(kind_ == LoadOptionKind::Boot ? u"Boot%04X" : u"Driver%04X", number);
}

LoadOptionList& BootOptionList()
{
    static constinit LoadOptionList list(LoadOptionKind::Boot);
    return list;
}

LoadOptionList& DriverOptionList()
{
    static constinit LoadOptionList list(LoadOptionKind::Driver);
    return list;
}

EFI_STATUS ReadLoadOptions(LoadOptionList& list)
{
    list.Options().clear();
    const auto order = ReadVariableAlloc(list.OrderVariable());
    if (!order)
        return order.error() == EFI_NOT_FOUND ? EFI_SUCCESS : order.error();
    ByteReader in(order->AsBytes());
    while (const auto number = in.Read<u16>()) {
        if (list.Find(*number))
            continue;
        const String name = list.VariableName(*number);
        const auto value = ReadVariableAlloc({name.c_str(), GlobalVariableGuid});
        if (!value)
            continue;
        if (auto option = ParseOption(*number, value->AsBytes()))
            list.Options().push_back(*std::move(option));
    }
    return EFI_SUCCESS;
}
