#include "update/internet/InternetUpdate.h"

#include <algorithm>
#include <array>

#include "BuildSettings.h"
#include "PostServicesProtocol.h"
#include "core/forms/CallbackContext.h"
#include "core/setup/FormBrowser.h"
#include "core/support/DevicePath.h"
#include "core/support/Event.h"
#include "core/support/File.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "core/variables/VariableCache.h"
#include "render/GraphicsScreen.h"
#include "render/Layer.h"
#include "strings/InternetUpdate.h"
#include "uefi/SimpleFileSystem.h"
#include "uefi/SimpleTextIn.h"
#include "ui/dialogs/MessageBox.h"
#include "update/disk/DiskUpdate.h"
#include "update/disk/ImageFormats.h"
#include "update/engine/UpdateEngine.h"
#include "update/flash/FlashPlatform.h"
#include "update/flash/FlashScreens.h"
#include "update/internet/FirmwareQuery.h"
#include "update/internet/UpdateAddress.h"

namespace {

constexpr u16 HttpPort = 80;
constexpr u32 UpdateInfoServer = ParseIpv4Address(BuildSettings::UpdateInfoAddress);
constexpr u32 DefaultDownloadServer = ParseIpv4Address(BuildSettings::DefaultDownloadAddress);
static_assert(UpdateInfoServer != 0 && DefaultDownloadServer != 0, "The update's server addresses are dotted IPv4");
static_assert(BuildSettings::UpdateTestKey.size() == 1, "The test-mode key is one letter");

// The board's project code, which names the copy of a downloaded image on a USB disk.
constexpr StringView BoardProjectCode = u"K3390";

// Through the POST services' message box, as other tools of the engine ask; the answer, or NoResult.
u8 AskUser(StringView message, MessageBoxType type)
{
    const String title = LoadHiiString(Str::InternetUpdateTitle);
    const String text(message);
    u8 answer = NoResult;
    if (auto* post = FindProtocol<PostServicesProtocol>())
        post->ShowPostMessageBox(title.c_str(), text.c_str(), static_cast<u8>(type), &answer);
    else
        ShowMessageBox(title, text, static_cast<u8>(type), &answer);
    return answer;
}

void ShowUpdateMessage(StringId message)
{
    AskUser(LoadHiiString(message), MessageBoxType::Ok);
}

// A key pressed within 0.3 seconds of the start is read, whatever it is; the test-mode letter turns the test mode on.
bool WaitForTestModeKey()
{
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    auto timer = StartTimerEvent(TimerType::Relative, Milliseconds(300));
    if (!in || !timer)
        return false;
    std::array<EfiEvent, 2> events{in->waitForKey, timer->Handle()};
    usize index = 0;
    if (Failed(BootServices().WaitForEvent(events.size(), events.data(), &index)) || index != 0)
        return false;
    EfiInputKey key{};
    if (Failed(in->ReadKeyStroke(in, &key)))
        return false;
    const char letter = BuildSettings::UpdateTestKey.front();
    return key.unicodeChar == static_cast<char16_t>(letter);
}

// The settings with which the network client runs: those on a setup page when the user runs the update from setup,
// so that a change not saved yet is tried, else those stored.
Result<Buffer> ReadNetworkSettings(bool interactive)
{
    if (interactive) {
        const DriverCallFlag open(DriverCalls().callbackAllowed);
        if (auto working = ReadBrowserVariable(Nv::NetConfigData.guid, Nv::NetConfigData.name);
            working && working->size() == NetConfigDataSize)
            return working;
    }
    auto stored = TRY(ReadVariableAlloc(Nv::NetConfigData));
    if (stored.size() != NetConfigDataSize)
        return Error(EFI_BAD_BUFFER_SIZE);
    return stored;
}

// The attributes that the settings are stored with: their own when they are stored, else those of the setup data.
VariableAttributes NetworkSettingsAttributes()
{
    VariableAttributes attributes{};
    if (ReadVariableAlloc(Nv::NetConfigData, &attributes) && attributes != VariableAttributes::None)
        return attributes;
    for (u32 index = 0; index < VariableCount(); ++index) {
        const SetupVariableRecord& record = VariableRecord(index);
        if (record.guid == Nv::NetConfigData.guid && FieldText(std::span(record.name)) == Nv::NetConfigData.name &&
            record.attributes != VariableAttributes::None)
            return record.attributes;
    }
    return VariableAttributes::StoredForAll;
}

// The connection's state: the client's context and socket are released on every way out, a connection is closed
// when it was made.
class UpdateConnection {
public:
    explicit UpdateConnection(NetworkClientProtocol& client) { connection_.client = &client; }
    ~UpdateConnection()
    {
        Disconnect();
        if (socketOpen_)
            connection_.client->CloseSocket(connection_.context, connection_.socket);
        if (initialised_)
            connection_.client->Shutdown(connection_.context);
    }

    EFI_STATUS Initialise()
    {
        TRY(connection_.client->Initialize(&connection_.context));
        initialised_ = true;
        return EFI_SUCCESS;
    }
    EFI_STATUS OpenSocket()
    {
        TRY(connection_.client->OpenSocket(connection_.context, &connection_.socket));
        socketOpen_ = true;
        return EFI_SUCCESS;
    }
    EFI_STATUS Connect(u32 address)
    {
        TRY(connection_.client->Connect(connection_.context, connection_.socket, address, HttpPort));
        // A connection that could not be completed still has to be taken down.
        connected_ = true;
        return EFI_SUCCESS;
    }
    // The connection is usable only once this succeeded.
    EFI_STATUS Complete() { return connection_.client->CompleteConnection(connection_.context, connection_.socket); }
    void Disconnect()
    {
        if (connected_)
            connection_.client->Disconnect(connection_.context, connection_.socket);
        connected_ = false;
    }
    const NetworkConnection& Get() const { return connection_; }

private:
    NetworkConnection connection_{};
    bool initialised_ = false;
    bool socketOpen_ = false;
    bool connected_ = false;
};

struct DownloadServer {
    std::string host;
    std::string pathPrefix;
    u32 address = 0;
    bool builtIn = false;
};

DownloadServer ChooseDownloadServer(DownloadServerProtocol& selector, const NetworkConnection& connection)
{
    std::array<char, 32> host{};
    std::array<char, 32> prefix{};
    u32 address = 0;
    if (Succeeded(selector.ChooseServer(connection.client, connection.context, connection.socket, host.data(),
                                        prefix.data(), &address))) {
        // The selector is another driver's: its texts are taken up to their terminator or the buffer's end.
        return {std::string(FieldText(std::span<const char>(host))),
                std::string(FieldText(std::span<const char>(prefix))), address, false};
    }
    return {std::string(BuildSettings::DefaultDownloadHost), std::string(), DefaultDownloadServer, true};
}

std::string DownloadPath(const DownloadServer& server, std::string_view filePath)
{
    if (!server.pathPrefix.empty())
        return server.pathPrefix + std::string(filePath);
    if (server.builtIn)
        return "/downloadsite" + std::string(filePath);
    return std::string(filePath);
}

// The shared progress popup with a message of this flow, the bar at `percent`.
void ShowUpdateProgress(const String& title, StringView message, u32 percent)
{
    const String text(message);
    if (Succeeded(ShowProgressPopup(title.c_str(), text.c_str(), std::to_underlying(ProgressKind::Message))))
        SetProgressPercent(percent);
}

// What the run found: an image to program, or nothing. The progress popup is closed on every way out.
Result<Buffer> DownloadLatestFirmware(NetworkClientProtocol& client, bool interactive, bool testMode)
{
    const String title = LoadHiiString(Str::InternetUpdateTitle);
    UpdateConnection connection(client);
    ShowUpdateProgress(title, LoadHiiString(Str::InternetUpdateInitializing), 10);
    EFI_STATUS status = connection.Initialise();
    if (Succeeded(status)) {
        SetProgressPercent(20);
        status = connection.OpenSocket();
    }
    if (Succeeded(status)) {
        SetProgressPercent(40);
        status = connection.Connect(UpdateInfoServer);
    }
    if (Succeeded(status)) {
        SetProgressPercent(50);
        status = connection.Complete();
    }
    if (Failed(status)) {
        DestroyProgressPopup();
        ShowUpdateMessage(Str::InternetUpdateCannotConnect);
        return Error(status);
    }
    SetProgressPercent(80);

    auto* selector = FindProtocol<DownloadServerProtocol>();
    if (!selector) {
        DestroyProgressPopup();
        return Error(EFI_NOT_FOUND);
    }
    const DownloadServer server = ChooseDownloadServer(*selector, connection.Get());

    SetProgressPercent(100);
    ShowUpdateProgress(title, LoadHiiString(Str::InternetUpdateRetrieving), 0);
    auto latest = QueryLatestFirmware(connection.Get(), testMode);
    DestroyProgressPopup();
    if (!latest) {
        if (latest.error() == EFI_UNSUPPORTED) {
            if (interactive)
                ShowUpdateMessage(Str::InternetUpdateUpToDate);
        } else {
            ShowUpdateMessage(Str::InternetUpdateNoneAvailable);
        }
        return Error(latest.error());
    }
    connection.Disconnect();

    const String versionLine =
        FormatString(LoadHiiString(Str::InternetUpdateVersionLine), std::string_view(latest->offer.version));
    if (Failed(ConfirmInternetUpdate(title.c_str(), versionLine.c_str(),
                                     latest->description.empty() ? nullptr : latest->description.c_str())))
        return Error(EFI_ABORTED);

    const std::string path = DownloadPath(server, latest->offer.filePath);
    const String downloading = LoadHiiString(Str::InternetUpdateDownloading);
    ShowUpdateProgress(
        title,
        testMode ? FormatString(u"%s (%d.%d.%d.%d)", downloading, server.address & 0xFF, (server.address >> 8) & 0xFF,
                                (server.address >> 16) & 0xFF, server.address >> 24)
                 : downloading,
        0);
    if (Failed(connection.Connect(server.address)) || Failed(connection.Complete())) {
        DestroyProgressPopup();
        ShowUpdateMessage(Str::InternetUpdateConnectionError);
        return Error(EFI_NOT_READY);
    }
    auto image = DownloadFirmwareArchive(connection.Get(), server.host, UrlEncodeAscii(path));
    DestroyProgressPopup();
    if (!image) {
        ShowUpdateMessage(Str::InternetUpdateDownloadIncomplete);
        return Error(image.error());
    }
    return image;
}

}  // namespace

EFI_STATUS EFIAPI RunInternetUpdate(HiiHandle, bool interactive)
{
    const bool testMode = WaitForTestModeKey();
    auto* client = FindProtocol<NetworkClientProtocol>();
    if (!client) {
        ShowUpdateMessage(Str::InternetUpdateConnectionError);
        return EFI_NOT_FOUND;
    }
    auto settings = TRY(ReadNetworkSettings(interactive));

    SetTransferProgressDisplay(SetProgressPercent);
    auto image = DownloadLatestFirmware(*client, interactive, testMode);
    SetTransferProgressDisplay(nullptr);
    if (!image)
        return image.error();

    // The settings with which the download worked are kept for the next time.
    WriteVariableBytes(Nv::NetConfigData.With(NetworkSettingsAttributes()), settings);
    FlashDownloadedImage(std::move(*image));
    return EFI_ABORTED;
}

void RunScheduledInternetUpdate()
{
    OpenFlashScreen();
    RunInternetUpdate(OwnStrings(), false);
    CloseGraphicsScreen();
}

void InstallInternetUpdateTool()
{
    static constexpr InternetUpdateToolProtocol Tool{RunInternetUpdate};
    InstallProtocolOnce(Tool);
}

void FlashDownloadedImage(Buffer image)
{
    UpdateEngineProtocol* engine = FindUpdateEngine();
    if (!engine)
        return;
    // A download that is no image at all goes to the check whole, which refuses it and says so.
    const auto located = LocateImage(image.AsBytes());
    u8* data = located ? located->image.data() : image.data();
    const usize size = located ? located->image.size() : image.size();
    const auto check = CheckSecureFlash(size, data);
    if (!check)
        return;

    const String title = LoadHiiString(Str::InternetUpdateTitle);
    // The copy on a USB disk is the image that was checked, as it is.
    if (const auto stick = FindUsbFileSystem())
        SaveImageToUsbDisk(*stick, Bytes(data, size), FormatString(13, u"%s.ROM", BoardProjectCode));
    NameEngineImage(*engine, data, title.c_str(), u"JexaUpdate", engine->flags);
    const EFI_STATUS programmed = ProgramImage(*check == ImageCheck::Verified);
    DestroyProgressPopup();
    // A part that failed every attempt has already said so; it is reset all the same, as after the update from disk.
    if (Succeeded(programmed))
        AskUser(LoadHiiString(Str::InternetUpdateProgrammed), MessageBoxType::Ok);
    ColdReset();
}

Result<EfiHandle> FindUsbFileSystem()
{
    for (const EfiHandle handle : HandlesWith<EfiSimpleFileSystemProtocol>()) {
        const auto path = DevicePath::OfHandle(handle);
        if (path && path->Contains(NodeKind::Usb))
            return handle;
    }
    return Error(EFI_NOT_FOUND);
}

EFI_STATUS SaveImageToUsbDisk(EfiHandle fileSystem, Bytes image, StringView fileName)
{
    // The copy is the image as it is, of whatever size.
    const File root = TRY(File::OpenVolume(fileSystem));
    std::unique_ptr<MessageBoxWindow> box(new (std::nothrow) MessageBoxWindow());
    if (box && Succeeded(box->Initialize(LoadHiiString(Str::InternetUpdateTitle),
                                         LoadHiiString(Str::InternetUpdateSavingCopy)))) {
        // Nothing offers this box an action while the copy is written: a close button would be dead.
        box->SetStyle(box->style & ~WindowStyle::CloseButton);
        if (Succeeded(box->SetType(u8(MessageBoxType::Plain))) && Succeeded(box->Draw()))
            FlushLayers();
    }
    return SaveFile(root, String(fileName), image);
}
