#include "board/PlatformVariables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "board/DebugLog.h"
#include "core/support/Firmware.h"
#include "core/support/Nvram.h"
#include "core/support/Strings.h"

namespace {

constexpr Guid ExitBootServicesEventGroup = "27ABF055-B1B8-4C26-8048-748F37BAA2DF"_guid;
constexpr usize ValueCapacity = 64;

// One variable that the board keeps: boot-service and runtime access, never stored.
struct OverlaidVariable {
    const NvVariable& variable;
    std::array<u8, ValueCapacity> value;
    usize size;
};

constinit std::array Overlaid{
    OverlaidVariable{Nv::PlatformLangCodes, {}, 0},
    OverlaidVariable{Nv::OsIndicationsSupported, {}, 0},
    OverlaidVariable{Nv::BootOptionSupport, {}, 0},
};

// The stock firmware sets "Timeout" to its own value at every boot. The board keeps the value that setup last wrote
// in a variable of its own, and puts it back before the POST flow reads it: a few seconds until one is set.
constexpr Guid BoardVariableGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
constexpr NvVariable KeptTimeout{u"TvxBootTimeout", BoardVariableGuid};
constexpr NvVariable TimeoutVariable{u"Timeout", GlobalVariableGuid};
constexpr u16 DefaultTimeoutSeconds = 3;
// Likewise the language: the stock firmware puts back one of its own two whenever the stored one is not among them.
constexpr NvVariable KeptLanguage{u"TvxPlatformLang", BoardVariableGuid};
constexpr NvVariable LanguageVariable{u"PlatformLang", GlobalVariableGuid};
constexpr usize LanguageCapacity = 16;

// A variable of the firmware's that the board keeps a copy of, so that the next boot gets what setup stored.
struct KeptVariable {
    const NvVariable& variable;
    const NvVariable& copy;
};
constexpr KeptVariable Kept[] = {{TimeoutVariable, KeptTimeout}, {LanguageVariable, KeptLanguage}};

// The firmware's own services, to which everything else goes.
constinit decltype(EfiRuntimeServices::GetVariable) firmwareGetVariable = nullptr;
constinit decltype(EfiRuntimeServices::GetNextVariableName) firmwareGetNextVariableName = nullptr;
constinit decltype(EfiRuntimeServices::SetVariable) firmwareSetVariable = nullptr;

bool SameName(const char16_t* a, const char16_t* b)
{
    return StringView(a) == StringView(b);
}

OverlaidVariable* Find(const char16_t* name, const Guid* guid)
{
    if (!name || !guid)
        return nullptr;
    for (OverlaidVariable& entry : Overlaid) {
        if (*guid == entry.variable.guid && SameName(name, entry.variable.name))
            return &entry;
    }
    return nullptr;
}

bool FirmwareHas(const OverlaidVariable& entry)
{
    usize size = 0;
    return firmwareGetVariable(entry.variable.name, &entry.variable.guid, nullptr, &size, nullptr) ==
           EFI_BUFFER_TOO_SMALL;
}

EFI_STATUS EFIAPI GetVariable(const char16_t* name, const Guid* guid, VariableAttributes* attributes, usize* size,
                              void* data)
{
    OverlaidVariable* entry = Find(name, guid);
    if (!entry)
        return firmwareGetVariable(name, guid, attributes, size, data);
    if (!size)
        return EFI_INVALID_PARAMETER;
    if (entry->size == 0)
        return EFI_NOT_FOUND;
    if (attributes)
        *attributes = entry->variable.attributes;
    const usize room = *size;
    *size = entry->size;
    if (room < entry->size)
        return EFI_BUFFER_TOO_SMALL;
    if (!data)
        return EFI_INVALID_PARAMETER;
    std::memcpy(data, entry->value.data(), entry->size);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetVariable(const char16_t* name, const Guid* guid, VariableAttributes attributes, usize size,
                              const void* data)
{
    for (const KeptVariable& kept : Kept) {
        if (!name || !guid || *guid != kept.variable.guid || !SameName(name, kept.variable.name))
            continue;
        const EFI_STATUS status = firmwareSetVariable(name, guid, attributes, size, data);
        if (status != EFI_SUCCESS)
            return status;
        // The kept copy is what the next boot puts back: a value without it is not stored, and the caller hears so.
        const EFI_STATUS copied =
            firmwareSetVariable(kept.copy.name, &kept.copy.guid, kept.copy.attributes, size, data);
        return copied == EFI_NOT_FOUND && size == 0 ? EFI_SUCCESS : copied;
    }
    OverlaidVariable* entry = Find(name, guid);
    if (!entry)
        return firmwareSetVariable(name, guid, attributes, size, data);
    if (size == 0 || attributes == VariableAttributes::None) {
        entry->size = 0;
        return EFI_SUCCESS;
    }
    // These live for one boot and are the firmware's to announce, so they are never stored.
    if (attributes != entry->variable.attributes)
        return EFI_INVALID_PARAMETER;
    if (size > entry->value.size())
        return EFI_OUT_OF_RESOURCES;
    if (!data)
        return EFI_INVALID_PARAMETER;
    std::memcpy(entry->value.data(), data, size);
    entry->size = size;
    return EFI_SUCCESS;
}

EFI_STATUS CopyName(const OverlaidVariable& entry, usize* nameSize, char16_t* name, Guid* guid)
{
    const usize needed = (StringView(entry.variable.name).size() + 1) * sizeof(char16_t);
    const usize room = *nameSize;
    *nameSize = needed;
    if (room < needed)
        return EFI_BUFFER_TOO_SMALL;
    std::memcpy(name, entry.variable.name, needed);
    *guid = entry.variable.guid;
    return EFI_SUCCESS;
}

// The board's variables that the firmware does not have come after all of the firmware's, in table order.
EFI_STATUS NextOverlaidName(usize from, usize* nameSize, char16_t* name, Guid* guid)
{
    for (usize i = from; i < Overlaid.size(); ++i) {
        if (Overlaid[i].size != 0 && !FirmwareHas(Overlaid[i]))
            return CopyName(Overlaid[i], nameSize, name, guid);
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI GetNextVariableName(usize* nameSize, char16_t* name, Guid* guid)
{
    if (!nameSize || !name || !guid)
        return EFI_INVALID_PARAMETER;
    if (const OverlaidVariable* entry = Find(name, guid); entry && !FirmwareHas(*entry))
        return NextOverlaidName(static_cast<usize>(entry - Overlaid.data()) + 1, nameSize, name, guid);
    const EFI_STATUS status = firmwareGetNextVariableName(nameSize, name, guid);
    return status == EFI_NOT_FOUND ? NextOverlaidName(0, nameSize, name, guid) : status;
}

void Install(decltype(EfiRuntimeServices::GetVariable) get, decltype(EfiRuntimeServices::GetNextVariableName) next,
             decltype(EfiRuntimeServices::SetVariable) set)
{
    EfiRuntimeServices& services = RuntimeServices();
    services.GetVariable = get;
    services.GetNextVariableName = next;
    services.SetVariable = set;
    RefreshTableCrc(services.header);
}

// The board's code goes away with the boot services; the operating system gets the firmware's services back.
void EFIAPI RestoreFirmwareServices(EfiEvent, void*)
{
    Install(firmwareGetVariable, firmwareGetNextVariableName, firmwareSetVariable);
}

template <typename T>
void Preset(OverlaidVariable& entry, const T& value)
{
    std::memcpy(entry.value.data(), &value, sizeof(value));
    entry.size = sizeof(value);
}

// What setup last stored, or a few seconds; nothing to do when the firmware has no timeout of its own to override.
std::optional<u16> RestoreTimeout()
{
    u16 timeout = 0;
    usize size = sizeof(timeout);
    if (firmwareGetVariable(TimeoutVariable.name, &TimeoutVariable.guid, nullptr, &size, &timeout) != EFI_SUCCESS)
        return std::nullopt;
    size = sizeof(timeout);
    if (firmwareGetVariable(KeptTimeout.name, &KeptTimeout.guid, nullptr, &size, &timeout) != EFI_SUCCESS ||
        size != sizeof(timeout))
        timeout = DefaultTimeoutSeconds;
    if (Failed(WriteVariable(TimeoutVariable, timeout)))
        return std::nullopt;
    return timeout;
}

// The language that setup last stored, when there is one and the firmware put another in its place.
std::optional<std::string> RestoreLanguage()
{
    std::array<char, LanguageCapacity> kept{};
    usize size = kept.size();
    if (firmwareGetVariable(KeptLanguage.name, &KeptLanguage.guid, nullptr, &size, kept.data()) != EFI_SUCCESS ||
        size == 0)
        return std::nullopt;
    std::array<char, LanguageCapacity> current{};
    usize currentSize = current.size();
    VariableAttributes attributes = VariableAttributes::StoredForAll;
    const EFI_STATUS read =
        firmwareGetVariable(LanguageVariable.name, &LanguageVariable.guid, &attributes, &currentSize, current.data());
    if (read == EFI_SUCCESS && currentSize == size && std::memcmp(current.data(), kept.data(), size) == 0)
        return std::nullopt;
    if (firmwareSetVariable(LanguageVariable.name, &LanguageVariable.guid, attributes, size, kept.data()) !=
        EFI_SUCCESS)
        return std::nullopt;
    return std::string(kept.data(), std::find(kept.data(), kept.data() + size, '\0'));
}

}  // namespace

EFI_STATUS OverlayPlatformVariables()
{
    EfiRuntimeServices& services = RuntimeServices();
    if (services.GetVariable == GetVariable)
        return EFI_ALREADY_STARTED;
    EfiEvent exitEvent = nullptr;
    TRY(BootServices().CreateEventEx(EventType::NotifySignal, Tpl::Notify, RestoreFirmwareServices, nullptr,
                                     &ExitBootServicesEventGroup, &exitEvent));
    firmwareGetVariable = services.GetVariable;
    firmwareGetNextVariableName = services.GetNextVariableName;
    firmwareSetVariable = services.SetVariable;

    // Until the driver announces what it supports, the firmware's own announcements stand.
    for (OverlaidVariable& entry : Overlaid) {
        entry.size = 0;
        usize size = entry.value.size();
        if (firmwareGetVariable(entry.variable.name, &entry.variable.guid, nullptr, &size, entry.value.data()) ==
            EFI_SUCCESS)
            entry.size = size;
    }
    Preset(Overlaid[0], PlatformLanguageCodes);
    Install(GetVariable, GetNextVariableName, SetVariable);
    const auto timeout = RestoreTimeout();
    BoardLog(
        "variables: PlatformLangCodes, OsIndicationsSupported and BootOptionSupport are the board's; "
        "PlatformLangCodes = %a",
        PlatformLanguageCodes);
    if (timeout)
        BoardLog("variables: Timeout = %d, as setup last stored it", *timeout);
    if (const auto language = RestoreLanguage())
        BoardLog("variables: PlatformLang = %a, as setup last stored it", language->c_str());
    return EFI_SUCCESS;
}
