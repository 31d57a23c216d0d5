// The machine's variable store. Non-volatile variables outlive a boot and a reset; volatile ones end with the boot.
// Sizes are limited as on the real firmware: a variable of 33,000 bytes can be stored, one of 61,525 cannot. A test
// can look at and change the store directly, declare variables write-protected, and make writes fail.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "uefi/RuntimeServices.h"

namespace hosted {

class Nvram {
public:
    struct Variable {
        std::u16string name;
        Guid vendor;
        VariableAttributes attributes;
        std::vector<u8> data;
    };

    // A fresh machine's store has the variables that the firmware itself publishes.
    Nvram();

    // The services, as the runtime services table offers them.
    EFI_STATUS GetVariable(const char16_t* name, const Guid* vendor, VariableAttributes* attributes, usize* size,
                           void* data) const;
    EFI_STATUS GetNextVariableName(usize* nameSize, char16_t* name, Guid* vendor) const;
    EFI_STATUS SetVariable(const char16_t* name, const Guid* vendor, VariableAttributes attributes, usize size,
                           const void* data);

    // For tests: the store as it stands, bypassing the services' rules.
    std::optional<std::vector<u8>> Read(std::u16string_view name, const Guid& vendor = GlobalVariableGuid) const;
    std::optional<VariableAttributes> AttributesOf(std::u16string_view name,
                                                   const Guid& vendor = GlobalVariableGuid) const;
    void Write(std::u16string_view name, const Guid& vendor, VariableAttributes attributes, std::span<const u8> data);
    void Write(std::u16string_view name, std::span<const u8> data,
               VariableAttributes attributes = VariableAttributes::StoredForAll);
    void Remove(std::u16string_view name, const Guid& vendor = GlobalVariableGuid);
    const std::vector<Variable>& All() const { return variables_; }

    // SetVariable answers EFI_WRITE_PROTECTED for this variable, as firmware does for the ones it owns.
    void Protect(std::u16string_view name, const Guid& vendor = GlobalVariableGuid);
    // After `after` more writes, the next `count` fail with `status` and change nothing; by default every write
    // from now on.
    void FailWrites(EFI_STATUS status, usize count = SIZE_MAX, usize after = 0);
    void StopFailing() { failCount_ = 0; }
    // Whether failures that were asked for are still to come.
    bool FailurePending() const { return failCount_ > 0; }
    // Called after each write that was stored: what the store holds then is what a power loss there would leave.
    void AfterEachWrite(std::function<void()> stored) { afterWrite_ = std::move(stored); }
    // Successful writes and deletions through the services, since the machine was made.
    usize Writes() const { return writes_; }
    // Each variable that was asked for through the services since the machine was made, present or not, once.
    const std::vector<std::pair<std::u16string, Guid>>& Reads() const { return reads_; }

    // What a boot does to the store: volatile variables are gone.
    void PowerCycle();

private:
    const Variable* Lookup(std::u16string_view name, const Guid& vendor) const;
    usize Used(bool nonVolatile) const;

    std::vector<Variable> variables_;
    std::vector<std::pair<std::u16string, Guid>> protected_;
    mutable std::vector<std::pair<std::u16string, Guid>> reads_;
    EFI_STATUS failStatus_ = EFI_SUCCESS;
    usize failCount_ = 0;
    usize failAfter_ = 0;
    usize writes_ = 0;
    std::function<void()> afterWrite_;

    void Stored();
};

}  // namespace hosted
