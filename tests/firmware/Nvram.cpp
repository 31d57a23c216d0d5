#include "tests/firmware/Nvram.h"

#include <algorithm>
#include <cstring>

namespace hosted {

namespace {

// The real firmware's limits: a variable's name and data together, and the room of its two stores. Every variable
// costs a header of this size in its store.
constexpr usize MaxVariableSize = 0x8400;
constexpr usize VariableHeaderSize = 60;
constexpr usize NonVolatileStoreSize = 0x40000 - 0x48;
constexpr usize VolatileStoreSize = 0x10000;

usize Cost(usize nameBytes, usize dataBytes)
{
    return (VariableHeaderSize + nameBytes + dataBytes + 3) / 4 * 4;
}

usize NameBytes(std::u16string_view name)
{
    return (name.size() + 1) * sizeof(char16_t);
}

std::vector<u8> Ascii(std::string_view text, bool nul)
{
    std::vector<u8> bytes(text.begin(), text.end());
    if (nul)
        bytes.push_back(0);
    return bytes;
}

template <typename T>
std::vector<u8> BytesOf(T value)
{
    std::vector<u8> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

}  // namespace

Nvram::Nvram()
{
    // What the firmware under the board publishes, and keeps to itself.
    constexpr auto volatileAll = VariableAttributes::ThisBootForAll;
    Write(u"PlatformLangCodes", GlobalVariableGuid, volatileAll, Ascii("en-US;fr-FR", true));
    Write(u"LangCodes", GlobalVariableGuid, volatileAll, Ascii("engfra", false));
    Write(u"OsIndicationsSupported", GlobalVariableGuid, volatileAll, BytesOf<u64>(0x1));
    Write(u"BootOptionSupport", GlobalVariableGuid, volatileAll, BytesOf<u32>(0x303));
    Write(u"PlatformLang", GlobalVariableGuid, VariableAttributes::StoredForAll, Ascii("en-US", true));
    Write(u"Lang", GlobalVariableGuid, VariableAttributes::StoredForAll, Ascii("eng", false));
    for (const auto* name : {u"PlatformLangCodes", u"LangCodes", u"OsIndicationsSupported", u"BootOptionSupport"})
        Protect(name);
}

const Nvram::Variable* Nvram::Lookup(std::u16string_view name, const Guid& vendor) const
{
    const auto found = std::ranges::find_if(
        variables_, [&](const Variable& variable) { return variable.name == name && variable.vendor == vendor; });
    return found == variables_.end() ? nullptr : &*found;
}

usize Nvram::Used(bool nonVolatile) const
{
    usize used = 0;
    for (const Variable& variable : variables_) {
        if (Has(variable.attributes, VariableAttributes::NonVolatile) == nonVolatile)
            used += Cost(NameBytes(variable.name), variable.data.size());
    }
    return used;
}

EFI_STATUS Nvram::GetVariable(const char16_t* name, const Guid* vendor, VariableAttributes* attributes, usize* size,
                              void* data) const
{
    if (!name || !vendor || !size || name[0] == 0)
        return EFI_INVALID_PARAMETER;
    const std::pair<std::u16string, Guid> read{name, *vendor};
    if (std::ranges::find(reads_, read) == reads_.end())
        reads_.push_back(read);
    const Variable* variable = Lookup(name, *vendor);
    if (!variable)
        return EFI_NOT_FOUND;
    const usize room = *size;
    *size = variable->data.size();
    if (attributes)
        *attributes = variable->attributes;
    if (room < variable->data.size())
        return EFI_BUFFER_TOO_SMALL;
    if (!data && !variable->data.empty())
        return EFI_INVALID_PARAMETER;
    if (!variable->data.empty())
        std::memcpy(data, variable->data.data(), variable->data.size());
    return EFI_SUCCESS;
}

EFI_STATUS Nvram::GetNextVariableName(usize* nameSize, char16_t* name, Guid* vendor) const
{
    if (!nameSize || !name || !vendor)
        return EFI_INVALID_PARAMETER;
    // The name that the caller passes must end within the buffer that it says it has.
    const usize capacity = *nameSize / sizeof(char16_t);
    const auto end = std::find(name, name + capacity, u'\0');
    if (end == name + capacity)
        return EFI_INVALID_PARAMETER;
    const std::u16string_view previous(name, end);

    usize next = 0;
    if (!previous.empty()) {
        const auto found = std::ranges::find_if(variables_, [&](const Variable& variable) {
            return variable.name == previous && variable.vendor == *vendor;
        });
        if (found == variables_.end())
            return EFI_INVALID_PARAMETER;
        next = static_cast<usize>(found - variables_.begin()) + 1;
    }
    if (next >= variables_.size())
        return EFI_NOT_FOUND;
    const Variable& variable = variables_[next];
    const usize needed = NameBytes(variable.name);
    if (*nameSize < needed) {
        *nameSize = needed;
        return EFI_BUFFER_TOO_SMALL;
    }
    std::ranges::copy(variable.name, name);
    name[variable.name.size()] = 0;
    *nameSize = needed;
    *vendor = variable.vendor;
    return EFI_SUCCESS;
}

EFI_STATUS Nvram::SetVariable(const char16_t* name, const Guid* vendor, VariableAttributes attributes, usize size,
                              const void* data)
{
    using enum VariableAttributes;
    if (!name || !vendor || name[0] == 0 || (size != 0 && !data))
        return EFI_INVALID_PARAMETER;
    const std::u16string_view key(name);
    const bool append = Has(attributes, AppendWrite);
    const VariableAttributes stored = attributes & ~AppendWrite;
    // Runtime access needs boot-service access; authenticated writes need a signature, which no caller here has.
    if (stored != None && Has(stored, RuntimeAccess) && !Has(stored, BootServiceAccess))
        return EFI_INVALID_PARAMETER;
    if (Has(stored, TimeBasedAuthenticatedWrite))
        return EFI_SECURITY_VIOLATION;
    if ((stored & ~StoredForAll) != None)
        return EFI_INVALID_PARAMETER;
    if (NameBytes(key) + size > MaxVariableSize - VariableHeaderSize)
        return EFI_INVALID_PARAMETER;
    if (std::ranges::any_of(protected_,
                            [&](const auto& entry) { return entry.first == key && entry.second == *vendor; }))
        return EFI_WRITE_PROTECTED;
    if (failCount_ > 0) {
        if (failAfter_ == 0) {
            --failCount_;
            return failStatus_;
        }
        --failAfter_;
    }

    const Variable* existing = Lookup(key, *vendor);
    const bool erase = !append && (size == 0 || stored == None);
    if (erase) {
        if (!existing)
            return EFI_NOT_FOUND;
        std::erase_if(variables_,
                      [&](const Variable& variable) { return variable.name == key && variable.vendor == *vendor; });
        Stored();
        return EFI_SUCCESS;
    }
    if (existing && existing->attributes != stored)
        return EFI_INVALID_PARAMETER;
    if (append && size == 0)
        return EFI_SUCCESS;

    const auto* bytes = static_cast<const u8*>(data);
    std::vector<u8> value = append && existing ? existing->data : std::vector<u8>{};
    value.insert(value.end(), bytes, bytes + size);
    if (NameBytes(key) + value.size() > MaxVariableSize - VariableHeaderSize)
        return EFI_INVALID_PARAMETER;
    const bool nonVolatile = Has(stored, NonVolatile);
    const usize freed = existing ? Cost(NameBytes(key), existing->data.size()) : 0;
    if (Used(nonVolatile) - freed + Cost(NameBytes(key), value.size()) >
        (nonVolatile ? NonVolatileStoreSize : VolatileStoreSize))
        return EFI_OUT_OF_RESOURCES;

    Write(key, *vendor, stored, value);
    Stored();
    return EFI_SUCCESS;
}

void Nvram::Stored()
{
    ++writes_;
    if (afterWrite_)
        afterWrite_();
}

std::optional<std::vector<u8>> Nvram::Read(std::u16string_view name, const Guid& vendor) const
{
    const Variable* variable = Lookup(name, vendor);
    return variable ? std::optional(variable->data) : std::nullopt;
}

std::optional<VariableAttributes> Nvram::AttributesOf(std::u16string_view name, const Guid& vendor) const
{
    const Variable* variable = Lookup(name, vendor);
    return variable ? std::optional(variable->attributes) : std::nullopt;
}

void Nvram::Write(std::u16string_view name, const Guid& vendor, VariableAttributes attributes, std::span<const u8> data)
{
    // A rewritten variable keeps its place, as an update in place would.
    for (Variable& variable : variables_) {
        if (variable.name == name && variable.vendor == vendor) {
            variable.attributes = attributes;
            variable.data.assign(data.begin(), data.end());
            return;
        }
    }
    variables_.push_back({std::u16string(name), vendor, attributes, {data.begin(), data.end()}});
}

void Nvram::Write(std::u16string_view name, std::span<const u8> data, VariableAttributes attributes)
{
    Write(name, GlobalVariableGuid, attributes, data);
}

void Nvram::Remove(std::u16string_view name, const Guid& vendor)
{
    std::erase_if(variables_,
                  [&](const Variable& variable) { return variable.name == name && variable.vendor == vendor; });
}

void Nvram::Protect(std::u16string_view name, const Guid& vendor)
{
    protected_.emplace_back(name, vendor);
}

void Nvram::FailWrites(EFI_STATUS status, usize count, usize after)
{
    failStatus_ = status;
    failCount_ = count;
    failAfter_ = after;
}

void Nvram::PowerCycle()
{
    std::erase_if(variables_,
                  [](const Variable& variable) { return !Has(variable.attributes, VariableAttributes::NonVolatile); });
    // The firmware publishes its own again.
    const Nvram fresh;
    for (const Variable& variable : fresh.variables_) {
        if (!Has(variable.attributes, VariableAttributes::NonVolatile))
            Write(variable.name, variable.vendor, variable.attributes, variable.data);
    }
}

}  // namespace hosted
