#include <gtest/gtest.h>

#include "core/setup/BrowserActions.h"
#include "core/setup/FunctionKeys.h"
#include "core/support/AccessLevel.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "post/BootPassword.h"
#include "post/UsbKeys.h"
#include "tests/firmware/Machine.h"
#include "uefi/UsbIo.h"

namespace {

constexpr Guid PasswordVariableGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;

// The record as setup stores it: each installed password encoded over its whole field.
std::vector<u8> PasswordRecord(std::u16string_view user, std::u16string_view administrator)
{
    std::vector<u8> record(65, 0);
    const auto store = [&](std::u16string_view text, usize at) {
        if (text.empty())
            return;
        String field(16, u'\0');
        std::copy(text.begin(), text.end(), field.begin());
        const String encoded = EncodePassword(field);
        std::memcpy(record.data() + at, encoded.data(), 32);
    };
    store(user, 0);
    store(administrator, 32);
    return record;
}

struct PasswordMachine {
    Machine machine;

    PasswordMachine(std::u16string_view user, std::u16string_view administrator)
    {
        machine.Nvram().Write(u"TvxPassword", PasswordVariableGuid, VariableAttributes::StoredForFirmware,
                              PasswordRecord(user, administrator));
        machine.Boot();
    }
};

TEST(BootPassword, ATypedPasswordGivesTheLevelOfTheFieldItMatches)
{
    struct Case {
        const char* what;
        std::u16string_view user;
        std::u16string_view administrator;
        std::u16string_view typed;
        EmptyAllowed emptyAllowed;
        AccessLevel level;
    };
    const Case cases[] = {
        {"the user's", u"user1", u"admin1", u"user1", EmptyAllowed::None, AccessLevel::User},
        {"the administrator's", u"user1", u"admin1", u"admin1", EmptyAllowed::None, AccessLevel::Administrator},
        {"in lower case", u"USER1", u"", u"user1", EmptyAllowed::None, AccessLevel::User},
        {"a wrong one", u"user1", u"admin1", u"guess", EmptyAllowed::None, AccessLevel::Undecided},
        {"nothing, not allowed", u"user1", u"", u"", EmptyAllowed::None, AccessLevel::Undecided},
        {"nothing, for the missing one", u"user1", u"", u"", EmptyAllowed::Administrator, AccessLevel::Administrator},
        {"nothing, for an installed one", u"user1", u"", u"", EmptyAllowed::User, AccessLevel::Undecided},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PasswordMachine passwords(test.user, test.administrator);
        EXPECT_EQ(MatchTypedPassword(test.typed, test.emptyAllowed), test.level);
    }
}

TEST(BootPassword, WithoutAnAdministratorPasswordSetupGivesEveryoneItsRights)
{
    {
        PasswordMachine passwords(u"user1", u"");
        RestrictSetupForUser();
        EXPECT_EQ(CurrentAccessLevel(), AccessLevel::Administrator);
        EXPECT_EQ(passwords.machine.Nvram().Read(u"SystemAccess", Nv::SystemAccess.guid), std::vector<u8>{0});
    }
    {
        PasswordMachine passwords(u"user1", u"admin1");
        SetAccessLevel(AccessLevel::Undecided);
        RestrictSetupForUser();
        EXPECT_EQ(CurrentAccessLevel(), AccessLevel::Undecided);
    }
}

bool LoadDefaultsKeyWorks()
{
    return std::ranges::any_of(FunctionKeyTable(), [](const HotkeyRow& row) { return row.scanCode == ScanCode::F9; });
}

TEST(BootPassword, SetupTakesF9FromEveryoneButAnAdministratorWhenAPasswordIsInstalled)
{
    struct Case {
        const char* what;
        std::u16string_view user;
        std::u16string_view administrator;
        AccessLevel before;
        AccessLevel after;
        bool f9;
    };
    const Case cases[] = {
        {"the user logged in", u"user1", u"admin1", AccessLevel::User, AccessLevel::User, false},
        {"the administrator logged in", u"user1", u"admin1", AccessLevel::Administrator, AccessLevel::Administrator,
         true},
        {"nobody was asked", u"user1", u"admin1", AccessLevel::Undecided, AccessLevel::Undecided, false},
        {"nobody was asked, no administrator", u"user1", u"", AccessLevel::Undecided, AccessLevel::Administrator,
         false},
        {"no password at all", u"", u"", AccessLevel::Undecided, AccessLevel::Administrator, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PasswordMachine passwords(test.user, test.administrator);
        SetAccessLevel(test.before);
        const std::vector<HotkeyRow> rows(FunctionKeyTable().begin(), FunctionKeyTable().end());
        RestrictSetupForUser();
        EXPECT_EQ(CurrentAccessLevel(), test.after);
        EXPECT_EQ(LoadDefaultsKeyWorks(), test.f9);
        std::ranges::copy(rows, FunctionKeyTable().begin());
    }
}

std::vector<u8> KeyRecord(u16 vendor, u16 product, std::u16string_view serial)
{
    std::vector<u8> record = {static_cast<u8>(vendor), static_cast<u8>(vendor >> 8), static_cast<u8>(product),
                              static_cast<u8>(product >> 8)};
    const u16 length = static_cast<u16>(serial.size() * 2 + 2);
    record.push_back(static_cast<u8>(length));
    record.push_back(static_cast<u8>(length >> 8));
    for (const char16_t c : serial) {
        record.push_back(static_cast<u8>(c));
        record.push_back(static_cast<u8>(c >> 8));
    }
    return record;
}

TEST(UsbKeys, RecordsWithoutASerialNumberOrPastTheEndAreRefused)
{
    const std::vector<u8> good = KeyRecord(0x1234, 0x5678, u"AB12");
    EXPECT_EQ(ReadUsbKeyRecords(good).size(), 1u);

    std::vector<u8> empty = KeyRecord(0x1234, 0x5678, u"");
    EXPECT_TRUE(ReadUsbKeyRecords(empty).empty());

    std::vector<u8> cut = good;
    cut.pop_back();
    EXPECT_TRUE(ReadUsbKeyRecords(cut).empty());

    std::vector<u8> both = good;
    both.insert(both.end(), cut.begin(), cut.end());
    EXPECT_EQ(ReadUsbKeyRecords(both).size(), 1u);
}

// A USB device with a serial number, as the USB driver shows it.
struct FakeUsbDevice {
    EfiUsbIoProtocol protocol{};
    EfiUsbDeviceDescriptor descriptor{};
    std::u16string serial;
    u16 languages[1] = {0x0409};

    static FakeUsbDevice*& Current()
    {
        static FakeUsbDevice* current = nullptr;
        return current;
    }

    FakeUsbDevice(u16 vendor, u16 product, std::u16string_view number) : serial(number)
    {
        descriptor.idVendor = vendor;
        descriptor.idProduct = product;
        descriptor.strSerialNumber = 3;
        Current() = this;
        protocol.UsbGetDeviceDescriptor = GetDeviceDescriptor;
        protocol.UsbGetSupportedLanguages = GetSupportedLanguages;
        protocol.UsbGetStringDescriptor = GetStringDescriptor;
    }

    static EFI_STATUS EFIAPI GetDeviceDescriptor(EfiUsbIoProtocol*, EfiUsbDeviceDescriptor* out)
    {
        *out = Current()->descriptor;
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI GetSupportedLanguages(EfiUsbIoProtocol*, u16** table, u16* size)
    {
        *table = Current()->languages;
        *size = sizeof(Current()->languages);
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI GetStringDescriptor(EfiUsbIoProtocol*, u16, u8, char16_t** text)
    {
        const std::u16string& serial = Current()->serial;
        auto* copy = static_cast<char16_t*>(AllocPool((serial.size() + 1) * sizeof(char16_t)));
        std::copy(serial.begin(), serial.end(), copy);
        copy[serial.size()] = 0;
        *text = copy;
        return EFI_SUCCESS;
    }
};

TEST(UsbKeys, ARegisteredKeyIsFoundByItsMakeModelAndSerialNumber)
{
    struct Case {
        const char* what;
        u16 product;
        std::u16string_view serial;
        bool found;
    };
    const Case cases[] = {
        {"the registered key", 0x5678, u"AB12", true},
        {"another of its make", 0x5678, u"AB13", false},
        {"another model", 0x5679, u"AB12", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Machine machine;
        machine.Attach();
        FakeUsbDevice device(0x1234, test.product, test.serial);
        const EfiHandle handle = *InstallProtocol(device.protocol);
        machine.Nvram().Write(u"TVX_USBKEY_NAME", BoardVariableGuid, VariableAttributes::StoredForAll,
                              KeyRecord(0x1234, 0x5678, u"AB12"));
        EXPECT_EQ(IsRegisteredUsbKeyPresent(), test.found);
        UninstallProtocol(handle, device.protocol);
    }
}

}  // namespace

TEST(BootPassword, ThePromptAsksAgainAfterAWrongPasswordAndEscStopsTheMachine)
{
    {
        PasswordMachine passwords(u"user1", u"admin1");
        std::optional<AccessLevel> level;
        usize attemptsLeft = 3;
        passwords.machine.Run([&] { level = PromptPassword(EmptyAllowed::None, attemptsLeft); });
        passwords.machine.Type(u"guess");
        passwords.machine.Press(hosted::keys::Enter);
        EXPECT_FALSE(level.has_value());
        passwords.machine.Press(hosted::keys::Enter);  // Closes "Invalid Password".
        passwords.machine.Type(u"USER1");
        passwords.machine.Press(hosted::keys::Enter);
        ASSERT_TRUE(level.has_value());
        EXPECT_EQ(*level, AccessLevel::User);
        EXPECT_EQ(attemptsLeft, 1u);
    }
    {
        PasswordMachine passwords(u"user1", u"admin1");
        std::optional<AccessLevel> level;
        usize attemptsLeft = 3;
        passwords.machine.Run([&] { level = PromptPassword(EmptyAllowed::None, attemptsLeft); });
        passwords.machine.Press(hosted::keys::Escape);
        // The prompt is over: the right password typed now lets nobody in.
        passwords.machine.Type(u"user1");
        passwords.machine.Press(hosted::keys::Enter);
        EXPECT_TRUE(!level.has_value() || *level == AccessLevel::Undecided);
    }
}
