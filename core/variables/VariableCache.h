// The values of the setup variables while setup runs. Controls change only the current copy; storage (NVRAM, or a
// driver's configuration through routing) is read when the copy is built and written when the user saves, except
// for the language, which is stored at once. Beside the current copy the cache keeps the standard and the
// manufacturing defaults, and a snapshot of what storage held when it was last read.
#pragma once

#include "core/support/Pool.h"
#include "core/variables/SetupData.h"

// The variable indices whose roles this build fixes.
namespace Variable {

inline constexpr u32 Setup = 0;
inline constexpr u32 Language = 1;
inline constexpr u32 Timeout = 2;  // The seconds that POST waits for its hotkeys.
inline constexpr u32 UserDefaults = 3;
inline constexpr u32 Passwords = 5;
inline constexpr u32 SecondPasswords = 6;
inline constexpr u32 BootOrder = 7;
inline constexpr u32 LegacyDevOrder = 8;
inline constexpr u32 LegacyGroupCount = 15;  // Devices of the legacy group that its page shows.
inline constexpr u32 DynamicPageCount = 18;
inline constexpr u32 DriverOrder = 23;

}  // namespace Variable

// The password record: two encoded passwords, then a byte that the defaults may set.
inline constexpr usize EncodedPasswordsSize = 64;
inline constexpr usize PasswordRecordSize = 65;

// Whether a write of the variable counts as an edit: runs the value-changed hook point and sets the change flags.
bool WriteCountsAsEdit(u32 index);

u32 VariableCount();
SetupVariableRecord& VariableRecord(u32 index);

// The stored value; EFI_NOT_FOUND when there is none, EFI_INVALID_PARAMETER for an index outside the list.
Result<Buffer> ReadSetupVariable(u32 index);
// Writes storage, then takes the stored value into the cache. A read-only variable is not written.
EFI_STATUS WriteSetupVariable(u32 index, Bytes value);
// The cached value while there is one, else the stored value.
Result<Buffer> GetVariableCopy(u32 index);

// One value for each variable, by index. An empty value is not loaded. The values and the array that holds them are
// on the pool, so that a cache that an earlier load of the driver left can be forgotten without being freed.
class VariableCopy {
public:
    constexpr VariableCopy() = default;
    VariableCopy(const VariableCopy&) = delete;
    VariableCopy& operator=(const VariableCopy&) = delete;
    ~VariableCopy() { Resize(0); }

    usize size() const { return count_; }
    Buffer& operator[](u32 index) { return slots_[index].value; }
    const Buffer& operator[](u32 index) const { return slots_[index].value; }
    // Empties every value and makes room for `count`.
    EFI_STATUS Reset(usize count);
    // Keeps the values that fit. A failure changes nothing.
    EFI_STATUS Resize(usize count);

    // A read past the value's end gives zeros; an empty value is first loaded from storage.
    EFI_STATUS Read(u32 index, u32 offset, MutableBytes out);
    // A write past the value's end grows it with zeros.
    EFI_STATUS Write(u32 index, u32 offset, Bytes value);

    // Whether the value was edited since it was read from storage or saved.
    bool Edited(u32 index) const { return index < count_ && slots_[index].edited; }
    void SetEdited(u32 index, bool edited);
    // Whether a variable that a package list brought had no stored value.
    bool Unstored(u32 index) const { return index < count_ && slots_[index].unstored; }
    void SetUnstored(u32 index) { slots_[index].unstored = true; }

private:
    struct Slot {
        Buffer value;
        bool edited = false;
        bool unstored = false;
    };

    Slot* slots_ = nullptr;
    usize count_ = 0;
};

class SetupVariableCache {
public:
    constexpr SetupVariableCache() = default;

    bool Built() const { return built_; }
    VariableCopy& Current() { return current_; }
    VariableCopy& StandardDefaults() { return standard_; }
    VariableCopy& ManufacturingDefaults() { return manufacturing_; }

    // Reads storage (or reuses the snapshot) into a new current copy. A variable that storage lacks takes its value
    // from `seed` when one is given.
    EFI_STATUS Build(const VariableCopy* seed = nullptr);
    void FreeSnapshot();
    // Setup ends: the current copy goes.
    void Free();
    // Takes the stored value of one variable into the current copy; a variable that cannot be read keeps its value.
    EFI_STATUS Refresh(u32 index);

    // A question's value, by bytes. From the standard defaults when asked, or while there is no current copy.
    EFI_STATUS ReadValue(u32 index, u32 offset, MutableBytes out, bool fromDefaults = false);
    // Writes what a control chose. The orders and the language are turned into the value that they store.
    EFI_STATUS WriteValue(u32 index, u32 offset, Bytes value);

    // A copy of the first `size` bytes of the current value, or of all of it for 0; EFI_NOT_FOUND when empty.
    Result<Buffer> CopyValue(u32 index, usize size = 0) const;

    // Whether the value was edited since it was read from storage or saved.
    bool Edited(u32 index) const { return current_.Edited(index); }
    void MarkEdited(u32 index) { current_.SetEdited(index, true); }
    void ClearEdited(u32 index) { current_.SetEdited(index, false); }

    // The variable list changed its length: every copy follows it, new variables empty. A failure changes nothing.
    EFI_STATUS Resize(usize count);
    // A package list brought variables from `firstNew` on: they take their stored values in every copy.
    EFI_STATUS AddVariables(u32 firstNew);
    // Writes the defaults of the page's controls into the default copies, and into the current copy for the
    // variables that came after `firstNew`.
    void ApplyPageControlDefaults(const SetupPage& page, u32 firstNew);

    bool changesPending = false;
    bool valuesChanged = false;  // Option names are made anew while this is set.

private:
    EFI_STATUS BuildSnapshot();
    void NormaliseOrders();

    bool built_ = false;
    VariableCopy current_;
    VariableCopy standard_;
    VariableCopy manufacturing_;
    VariableCopy snapshot_;
    bool haveSnapshot_ = false;
};

SetupVariableCache& VariableCache();
