#include "core/setup/FormBrowser.h"

#include <cstring>

#include "PostServicesProtocol.h"
#include "core/forms/CallbackContext.h"
#include "core/forms/Loading.h"
#include "core/forms/Notifications.h"
#include "core/setup/SetupLoop.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "core/support/TitleStrings.h"
#include "core/variables/ConfigRouting.h"
#include "core/variables/LoadOptions.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/VariableCache.h"
#include "post/ConsoleArrival.h"
#include "post/PostScreen.h"
#include "uefi/HiiConfigRouting.h"
#include "uefi/SimpleTextIn.h"
#include "ui/ApplicationObject.h"

namespace {

// What the engine's own tools put before the results, which carry no header of their own.
constexpr StringView ClientHeader = u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00&";

// Setup shows one set of forms at a time: a driver that asks from inside it, or while the POST flow runs setup, is
// told so.
EFI_STATUS RefuseNestedSendForm()
{
    if (PostServicesProtocol* post = FindProtocol<PostServicesProtocol>())
        post->ShowPostMessageBox(u"SendForm Unsupported",
                                 u"SendForm Not suppored Nestedly or from Valid Setup Context!", 1, nullptr);
    return EFI_UNSUPPORTED;
}

EFI_STATUS ShowSentForms(std::span<const HiiHandle> given, const Guid* formSetGuid)
{
    std::vector<HiiHandle> withForms;
    for (const HiiHandle handle : given)
        if (handle && GetFormPackage(handle))
            withForms.push_back(handle);
    if (withForms.empty())
        return EFI_NOT_FOUND;
    const SendFormRequest request{.handles = withForms,
                                  .formSet = formSetGuid ? std::optional(*formSetGuid) : std::nullopt};
    SetupVariableCache& cache = VariableCache();
    if (!cache.Built()) {
        cache.FreeSnapshot();
        TRY(cache.Build());
    }
    // The forms' drivers run their timers and notifications while the user looks at their forms.
    BootServices().RaiseTpl(Tpl::HighLevel);
    BootServices().RestoreTpl(Tpl::Application);
    UpdateTitleStrings();
    if (EfiSimpleTextInputProtocol* in = SystemTable().conIn)
        in->Reset(in, false);
    Post().hotkeyPoll.Close();
    StopPostTimer();
    const bool setupRequested = Post().setupRequested;
    const EFI_STATUS status = RunSetupLoopForSendForm(request);
    Post().setupRequested = setupRequested;
    return status;
}

EFI_STATUS EFIAPI SendForm(const EfiFormBrowser2Protocol*, HiiHandle* handles, usize handleCount,
                           const Guid* formSetGuid, FormId, const EfiScreenDescriptor*, BrowserActionRequest*)
{
    if (Application() || SetupLoopRunning() || Post().inSetupForFlow)
        return RefuseNestedSendForm();
    EFI_STATUS status = EFI_INVALID_PARAMETER;
    if (handles && handleCount != 0) {
        if (!PostScreen().initialized) {
            InitPostScreen();
            StartPostHotkeys();
        }
        status = ShowSentForms(std::span<const HiiHandle>(handles, handleCount), formSetGuid);
    }
    // What drivers changed meanwhile belongs to the forms that were shown, which are gone now.
    DiscardHiiNotifications();
    VariableCache().FreeSnapshot();
    return status;
}

constexpr EfiFormBrowser2Protocol Instance{.SendForm = SendForm, .BrowserCallback = BrowserCallback};

String NameOf(const SetupVariableRecord& variable)
{
    std::array<char16_t, VariableNameLength> name;
    std::memcpy(name.data(), reinterpret_cast<const u8*>(&variable) + offsetof(SetupVariableRecord, name),
                sizeof(name));
    return String(FieldText(std::span<const char16_t>(name)));
}

Result<u32> ChooseVariable(const Guid* guid, const char16_t* name)
{
    const CallbackTarget context = CurrentCallbackContext().Current();
    const u32 count = VariableCount();
    if (!guid) {
        if (context.variableIndex < count)
            return context.variableIndex;
        return Error(EFI_NOT_FOUND);
    }
    std::optional<u32> chosen;
    for (u32 index = 0; index < count; ++index) {
        const SetupVariableRecord& variable = VariableRecord(index);
        if (variable.guid != *guid ||
            Has(variable.flags, VariableFlags::EfiVarstore | VariableFlags::NameValueVarstore))
            continue;
        if (!name || NameOf(variable) != StringView(name))
            continue;
        if (variable.package == context.package)
            return index;
        chosen = index;
    }
    if (!chosen)
        return Error(EFI_NOT_FOUND);
    return *chosen;
}

// "OFFSET=0&WIDTH=...&VALUE=..." of the whole value, as the routing protocol writes a block: the value as a number,
// its last byte first, in lower-case hex. The engine encodes and decodes its own blocks, so that its tools reach its
// working copies whatever the platform's routing makes of a request that names no driver.
String EncodeWholeBlock(Bytes value)
{
    constexpr char16_t digits[] = u"0123456789abcdef";
    String block = OffsetWidthElement(0, static_cast<u32>(value.size())).substr(1) + u"&VALUE=";
    for (usize i = value.size(); i-- > 0;) {
        block += digits[value[i] >> 4];
        block += digits[value[i] & 0xF];
    }
    return block;
}

EFI_STATUS Retrieve(const SetupVariableRecord& variable, const Buffer& copy, usize& size, char16_t* results)
{
    if (Has(variable.flags, VariableFlags::NameValueVarstore))
        return EFI_UNSUPPORTED;
    const String body = EncodeWholeBlock(copy.AsBytes());
    const usize needed = (body.size() + 1) * sizeof(char16_t);
    const bool fits = size >= needed;
    size = needed;
    if (!fits)
        return EFI_BUFFER_TOO_SMALL;
    std::memcpy(results, body.data(), body.size() * sizeof(char16_t));
    results[body.size()] = u'\0';
    return EFI_SUCCESS;
}

EFI_STATUS Store(u32 index, const SetupVariableRecord& variable, Buffer& copy, const String& header,
                 const char16_t* results)
{
    if (Has(variable.flags, VariableFlags::NameValueVarstore))
        return EFI_UNSUPPORTED;
    const String configuration = header + u"&" + results;
    // Each block goes where it says, within the variable; one that does not fit changes nothing.
    TRY(ApplyConfigBlocks(configuration, copy.AsBytes()));
    // The legacy order is edited for one option's group: that option must still be there.
    if (index == Variable::LegacyDevOrder) {
        const LoadOptionRecord* selected = SelectedLegacyOption();
        LoadOptionRecord* option = selected ? BootOptionList().Find(selected->number) : nullptr;
        if (!option)
            return EFI_NOT_FOUND;
        SelectLegacyOption(option);
    }
    return VariableCache().WriteValue(index, 0, copy.AsBytes());
}

struct ClientProtocols {
    const EfiFormBrowser2Protocol* browser = nullptr;
    EfiHiiConfigRoutingProtocol* routing = nullptr;
};

Result<ClientProtocols> Client()
{
    static constinit ClientProtocols client;
    // Our own browser, whichever instance the protocol database finds first: the firmware's own may still be there
    // when it could not be taken out, and it answers only inside its own SendForm.
    client.browser = &FormBrowser2();
    if (!client.routing)
        client.routing = FindProtocol<EfiHiiConfigRoutingProtocol>();
    if (!client.browser || !client.routing)
        return Error(EFI_NOT_FOUND);
    return client;
}

// The current results of a variable behind the client header.
Result<String> CurrentResults(const ClientProtocols& client, const Guid& guid, const String& name)
{
    usize size = 0;
    const EFI_STATUS sized = client.browser->BrowserCallback(client.browser, &size, nullptr, true, &guid, name.c_str());
    if (sized != EFI_BUFFER_TOO_SMALL)
        return Error(sized == EFI_SUCCESS ? EFI_NOT_FOUND : sized);
    String text(ClientHeader);
    text.resize(ClientHeader.size() + size / sizeof(char16_t) + 1);
    TRY(client.browser->BrowserCallback(client.browser, &size, text.data() + ClientHeader.size(), true, &guid,
                                        name.c_str()));
    return String(text.c_str());
}

}  // namespace

const EfiFormBrowser2Protocol& FormBrowser2()
{
    return Instance;
}

EFI_STATUS EFIAPI BrowserCallback(const EfiFormBrowser2Protocol*, usize* resultsDataSize, char16_t* resultsData,
                                  bool retrieveData, const Guid* variableGuid, const char16_t* variableName)
{
    const DriverCallFlags& flags = DriverCalls();
    if (!flags.callbackAllowed && !flags.driverCallInProgress)
        return EFI_UNSUPPORTED;
    if (!resultsDataSize || (*resultsDataSize != 0 && !resultsData))
        return EFI_INVALID_PARAMETER;
    if (!retrieveData && (!flags.storeAllowed || !resultsData))
        return retrieveData || !flags.storeAllowed ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER;

    const u32 index = TRY(ChooseVariable(variableGuid, variableName));
    const SetupVariableRecord& variable = VariableRecord(index);
    if (Has(variable.flags, VariableFlags::EfiVarstore))
        return EFI_INVALID_PARAMETER;
    // A variable that the browser holds no value of cannot be given, and is not there to change.
    Buffer copy = TRY(VariableCache().CopyValue(index));
    const String header = TRY(GetVariableConfigHeader(variable));
    if (retrieveData)
        return Retrieve(variable, copy, *resultsDataSize, resultsData);
    return Store(index, variable, copy, header, resultsData);
}

Result<Buffer> ReadBrowserVariable(const Guid& guid, StringView name)
{
    const ClientProtocols client = TRY(Client());
    const String text = TRY(CurrentResults(client, guid, String(name)));
    // The results cover the whole variable: its width is theirs.
    const usize widthAt = text.find(u"&WIDTH=");
    if (widthAt == String::npos)
        return Error(EFI_NOT_FOUND);
    const usize size = StrToNumber(StringView(text).substr(widthAt + 7), NumberBase::Hex);
    auto value = TRY(Buffer::Allocate(size));
    TRY(ApplyConfigBlocks(text, value.AsBytes()));
    return value;
}

EFI_STATUS WriteBrowserVariable(Bytes value, const Guid& guid, StringView name)
{
    const ClientProtocols client = TRY(Client());
    // The variable must be one that the browser holds.
    static_cast<void>(TRY(CurrentResults(client, guid, String(name))));
    String response = EncodeWholeBlock(value);
    usize size = (response.size() + 1) * sizeof(char16_t);
    return client.browser->BrowserCallback(client.browser, &size, response.data(), false, &guid, String(name).c_str());
}
