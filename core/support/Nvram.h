// Reading and writing the firmware's variables. The operating system can write most of them, so sizes are checked.
#pragma once

#include "core/support/Pool.h"
#include "uefi/RuntimeServices.h"

// Names a variable, with the attributes that we give it when we write it. Known variables are constants in
// namespace Nv; the name must outlive the record.
struct NvVariable {
    const char16_t* name;
    Guid guid;
    VariableAttributes attributes = VariableAttributes::StoredForAll;

    NvVariable With(VariableAttributes other) const { return {name, guid, other}; }
};

// The whole value, whatever its size. `attributes` receives the stored ones.
Result<Buffer> ReadVariableAlloc(const NvVariable& variable, VariableAttributes* attributes = nullptr);

// Reads into `value` and returns the variable's size; EFI_BUFFER_TOO_SMALL when it is larger.
Result<usize> ReadVariableInto(const NvVariable& variable, MutableBytes value,
                               VariableAttributes* attributes = nullptr);

// A variable of exactly the size of T: EFI_BAD_BUFFER_SIZE when it is shorter, EFI_BUFFER_TOO_SMALL when longer.
template <PlainValue T>
Result<T> ReadVariable(const NvVariable& variable, VariableAttributes* attributes = nullptr)
{
    static_assert(sizeof(T) <= 256, "Keep large records off the stack: use ReadVariableRecord");
    T value{};
    if (TRY(ReadVariableInto(variable, MutableBytesOf(value), attributes)) != sizeof(T))
        return Error(EFI_BAD_BUFFER_SIZE);
    return value;
}

// The same for a large record, on the pool.
template <PlainValue T>
Result<std::unique_ptr<T>> ReadVariableRecord(const NvVariable& variable, VariableAttributes* attributes = nullptr)
{
    auto value = TRY(TryMake<T>());
    if (TRY(ReadVariableInto(variable, MutableBytesOf(*value), attributes)) != sizeof(T))
        return Error(EFI_BAD_BUFFER_SIZE);
    return value;
}

bool VariableExists(const NvVariable& variable);

// No bytes delete the variable.
EFI_STATUS WriteVariableBytes(const NvVariable& variable, Bytes value);

template <PlainValue T>
EFI_STATUS WriteVariable(const NvVariable& variable, const T& value)
{
    return WriteVariableBytes(variable, BytesOf(value));
}

// Deleting a variable that is not there succeeds.
EFI_STATUS DeleteVariable(const NvVariable& variable);

// The variables of the UEFI standard.
namespace Nv {

inline constexpr NvVariable BootOrder{u"BootOrder", GlobalVariableGuid};
inline constexpr NvVariable DriverOrder{u"DriverOrder", GlobalVariableGuid};
inline constexpr NvVariable BootNext{u"BootNext", GlobalVariableGuid};
inline constexpr NvVariable Timeout{u"Timeout", GlobalVariableGuid};
inline constexpr NvVariable PlatformLang{u"PlatformLang", GlobalVariableGuid};
inline constexpr NvVariable OsIndications{u"OsIndications", GlobalVariableGuid};
inline constexpr NvVariable BootCurrent{u"BootCurrent", GlobalVariableGuid, VariableAttributes::ThisBootForAll};
inline constexpr NvVariable BootOptionSupport{u"BootOptionSupport", GlobalVariableGuid,
                                              VariableAttributes::ThisBootForAll};
inline constexpr NvVariable PlatformLangCodes{u"PlatformLangCodes", GlobalVariableGuid,
                                              VariableAttributes::ThisBootForAll};
inline constexpr NvVariable OsIndicationsSupported{u"OsIndicationsSupported", GlobalVariableGuid,
                                                   VariableAttributes::ThisBootForAll};

}  // namespace Nv
