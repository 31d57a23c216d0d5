#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "board/PlatformVariables.h"
#include "core/support/Firmware.h"
#include "core/support/Nvram.h"
#include "tests/firmware/Machine.h"

namespace {

constexpr Guid ExitBootServicesGroup = "27ABF055-B1B8-4C26-8048-748F37BAA2DF"_guid;

std::string Text(const Result<Buffer>& value)
{
    return value ? std::string(reinterpret_cast<const char*>(value->data()), value->size()) : std::string();
}

std::vector<std::u16string> GlobalVariableNames()
{
    std::vector<std::u16string> names;
    std::u16string name(64, u'\0');
    Guid guid{};
    usize size = name.size() * 2;
    while (RuntimeServices().GetNextVariableName(&size, name.data(), &guid) == EFI_SUCCESS) {
        if (guid == GlobalVariableGuid)
            names.emplace_back(name.c_str());
        size = name.size() * 2;
    }
    return names;
}

TEST(PlatformVariables, TheBoardAnswersForTheVariablesThatTheFirmwareProtects)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(OverlayPlatformVariables(), EFI_SUCCESS);

    VariableAttributes attributes{};
    EXPECT_EQ(Text(ReadVariableAlloc(Nv::PlatformLangCodes, &attributes)), std::string(PlatformLanguageCodes) + '\0');
    EXPECT_EQ(attributes, VariableAttributes::ThisBootForAll);
    // Until the driver announces its own, the firmware's announcement stands.
    EXPECT_EQ(ReadVariable<u32>(Nv::BootOptionSupport), 0x303u);

    EXPECT_EQ(WriteVariable(Nv::OsIndicationsSupported, u64{1}), EFI_SUCCESS);
    EXPECT_EQ(ReadVariable<u64>(Nv::OsIndicationsSupported), 1u);
    EXPECT_EQ(WriteVariable(Nv::BootOptionSupport.With(VariableAttributes::StoredForAll), u32{1}),
              EFI_INVALID_PARAMETER);
    EXPECT_EQ(WriteVariable(Nv::BootOptionSupport, std::array<u8, 65>{}), EFI_OUT_OF_RESOURCES);

    // The firmware's own store is left as it was, and its other variables are still its own.
    EXPECT_EQ(machine.Nvram().Read(u"PlatformLangCodes"),
              std::vector<u8>({'e', 'n', '-', 'U', 'S', ';', 'f', 'r', '-', 'F', 'R', '\0'}));
    EXPECT_EQ(WriteVariable(Nv::Timeout, u16{3}), EFI_SUCCESS);
    EXPECT_EQ(machine.Nvram().Read(u"Timeout"), std::vector<u8>({3, 0}));
}

TEST(PlatformVariables, AVariableThatOnlyTheBoardHasIsListedOnceAndCanBeDeleted)
{
    Machine machine;
    machine.Attach();
    machine.Nvram().Remove(u"BootOptionSupport");
    ASSERT_EQ(OverlayPlatformVariables(), EFI_SUCCESS);
    EXPECT_EQ(std::ranges::count(GlobalVariableNames(), u"BootOptionSupport"), 0);

    ASSERT_EQ(WriteVariable(Nv::BootOptionSupport, u32{1}), EFI_SUCCESS);
    const auto names = GlobalVariableNames();
    EXPECT_EQ(std::ranges::count(names, u"BootOptionSupport"), 1);
    EXPECT_EQ(std::ranges::count(names, u"PlatformLangCodes"), 1);
    EXPECT_EQ(std::ranges::count(names, u"PlatformLang"), 1);

    EXPECT_EQ(DeleteVariable(Nv::BootOptionSupport), EFI_SUCCESS);
    EXPECT_FALSE(VariableExists(Nv::BootOptionSupport));
}

TEST(PlatformVariables, TheOperatingSystemGetsTheFirmwaresServicesBack)
{
    Machine machine;
    machine.Attach();
    EfiRuntimeServices& services = RuntimeServices();
    const auto firmwareGet = services.GetVariable;
    ASSERT_EQ(OverlayPlatformVariables(), EFI_SUCCESS);
    EXPECT_NE(services.GetVariable, firmwareGet);
    EXPECT_EQ(machine.Nvram().Writes(), 0u);

    machine.Events().SignalGroup(ExitBootServicesGroup);
    machine.Settle();
    EXPECT_EQ(services.GetVariable, firmwareGet);
    EXPECT_EQ(Text(ReadVariableAlloc(Nv::PlatformLangCodes)), std::string("en-US;fr-FR") + '\0');
    const u32 stored = services.header.crc32;
    RefreshTableCrc(services.header);
    EXPECT_EQ(services.header.crc32, stored);
}

TEST(PlatformVariables, TheTimeoutThatSetupStoredOutlivesTheFirmwaresOwn)
{
    constexpr NvVariable Timeout{u"Timeout", GlobalVariableGuid};
    const auto seconds = [&] { return ReadVariable<u16>(Timeout).value_or(0xFFFF); };
    Machine machine;
    machine.Attach();
    ASSERT_EQ(OverlayPlatformVariables(), EFI_SUCCESS);
    EXPECT_EQ(seconds(), 0xFFFF) << "a firmware without a timeout of its own keeps none";

    machine.Nvram().Write(u"Timeout", std::vector<u8>{0, 0});  // What the stock firmware stores at every boot.
    machine.Attach();
    ASSERT_EQ(OverlayPlatformVariables(), EFI_SUCCESS);
    EXPECT_EQ(seconds(), 3) << "a few seconds until setup stores one";
    ASSERT_EQ(WriteVariable(Timeout, u16{7}), EFI_SUCCESS);

    machine.Nvram().Write(u"Timeout", std::vector<u8>{0, 0});
    machine.Attach();
    ASSERT_EQ(OverlayPlatformVariables(), EFI_SUCCESS);
    EXPECT_EQ(seconds(), 7);
}

TEST(PlatformVariables, TheLanguageThatSetupStoredOutlivesTheFirmwaresOwn)
{
    const std::vector<u8> firmwares = {'e', 'n', 0};
    Machine machine;
    machine.Nvram().Write(u"PlatformLang", firmwares);
    machine.Attach();
    ASSERT_EQ(OverlayPlatformVariables(), EFI_SUCCESS);
    EXPECT_EQ(machine.Nvram().Read(u"PlatformLang"), firmwares) << "nothing stored yet: the firmware's stands";
    ASSERT_EQ(WriteVariableBytes(Nv::PlatformLang, BytesOf("de-DE")), EFI_SUCCESS);

    // The stock firmware puts its own back at every boot.
    machine.Nvram().Write(u"PlatformLang", firmwares);
    machine.Attach();
    ASSERT_EQ(OverlayPlatformVariables(), EFI_SUCCESS);
    EXPECT_EQ(Text(ReadVariableAlloc(Nv::PlatformLang)), std::string("de-DE", 6));
}

}  // namespace
