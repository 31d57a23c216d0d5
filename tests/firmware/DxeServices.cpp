// The DXE services that a board uses: ProcessFirmwareVolume, which publishes a volume in memory, and Dispatch, which
// loads its drivers. Hosted, a driver file is started by calling the entry point of ours that is linked in, with an
// image handle whose Loaded Image names the volume and the file, so that the driver can read its own sections.
#include "uefi/DxeServices.h"

#include <cstring>

#include "tests/firmware/Boot.h"
#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/Machine.h"
#include "tests/firmware/PeResources.h"
#include "uefi/HiiDatabase.h"

// Being weak, the symbol is null when no driver is linked in, and StartDriverFile tests for that
// before it uses it.
extern "C" EFI_STATUS EFIAPI DriverEntry(EfiHandle image, EfiSystemTable* systemTable) __attribute__((weak));

namespace hosted {

namespace {

// These are the byte values found in a dependency section, so they cannot be renumbered.
enum class DepexOpcode : u8 {
    Before = 0x00,
    After = 0x01,
    Push = 0x02,
    And = 0x03,
    Or = 0x04,
    Not = 0x05,
    True = 0x06,
    False = 0x07,
    End = 0x08,
    Sor = 0x09,
};

EFI_STATUS EFIAPI Dispatch()
{
    return Boot::Current().Dispatch();
}

EFI_STATUS EFIAPI ProcessFirmwareVolume(const void* header, usize size, EfiHandle* volume)
{
    return Boot::Current().ProcessFirmwareVolume(header, size, volume);
}

// No file is ever held back for scheduling, since DependenciesMet passes over the Sor opcode;
// there is nothing to find here.
EFI_STATUS EFIAPI Schedule(EfiHandle, const Guid*)
{
    return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI Trust(EfiHandle, const Guid*)
{
    return EFI_NOT_FOUND;
}

}  // namespace

void Boot::FillDxeServices()
{
    dxeServices_.header = {EfiDxeServices::Signature, (1 << 16) | 80, sizeof(EfiDxeServices), 0, 0};
    // The qualification is needed: inside a member function the bare name would find
    // Boot::Dispatch, not the free function that the table can point to.
    dxeServices_.Dispatch = hosted::Dispatch;
    dxeServices_.Schedule = Schedule;
    dxeServices_.Trust = Trust;
    dxeServices_.ProcessFirmwareVolume = hosted::ProcessFirmwareVolume;
    Seal(dxeServices_.header);
    InstallConfigurationTable(&EfiDxeServices::Id, &dxeServices_);
}

EFI_STATUS Boot::ProcessFirmwareVolume(const void* header, usize size, EfiHandle* handle)
{
    if (!events.CheckTpl("ProcessFirmwareVolume", Tpl::Callback))
        return EFI_UNSUPPORTED;
    if (!header || !handle)
        return EFI_INVALID_PARAMETER;
    const std::span bytes(static_cast<const u8*>(header), size);
    auto layout = VolumeLayout::Parse(bytes);
    if (!layout)
        return EFI_VOLUME_CORRUPTED;
    auto volume = std::make_unique<FirmwareVolume>(std::move(*layout), bytes, pool);
    *handle = nullptr;
    // The volume joins the list only after both interfaces are installed; on failure it is
    // destroyed on return and Dispatch never sees it.
    const EFI_STATUS status =
        protocols.InstallMultiple(handle, {{&EfiFirmwareVolume2Protocol::Id, volume->Protocol()},
                                           {&EfiDevicePath::Id, const_cast<u8*>(volume->DevicePath().data())}});
    if (Failed(status))
        return status;
    // StartDriverFile passes this handle on as the device that its images were loaded from.
    volume->handle = *handle;
    volumes_.push_back(std::move(volume));
    return EFI_SUCCESS;
}

// Runs the dependency section as a postfix program on a stack of truth values. Push A, Push B,
// And, End with only A installed stacks true and false, And leaves false, and the driver waits. A
// cut-off GUID, an unknown opcode or a missing End also counts as not met.
bool Boot::DependenciesMet(const VolumeFile& file) const
{
    const auto sections = VolumeLayout::Sections(file.data);
    const auto depex = std::ranges::find(sections, SectionType::DxeDepex, &VolumeSection::type);
    // Without dependencies a driver waits for nothing here: this firmware's own services are all there from the start.
    if (depex == sections.end())
        return true;
    std::vector<bool> stack;
    const std::span code = depex->data;
    for (usize at = 0; at < code.size();) {
        const auto opcode = static_cast<DepexOpcode>(code[at++]);
        // An empty stack yields false, so a malformed expression cannot read past its bottom.
        const auto pop = [&stack] {
            const bool value = !stack.empty() && stack.back();
            if (!stack.empty())
                stack.pop_back();
            return value;
        };
        switch (opcode) {
        case DepexOpcode::Before:
        case DepexOpcode::After:
        case DepexOpcode::Push: {
            if (code.size() - at < sizeof(Guid))
                return false;
            Guid guid;
            std::memcpy(&guid, code.data() + at, sizeof(guid));
            at += sizeof(guid);
            // Only Push names a protocol to look up. The GUID after Before or After names a file,
            // and counts as true without a lookup.
            stack.push_back(opcode != DepexOpcode::Push || !protocols.HandlesWith(guid).empty());
            break;
        }
        case DepexOpcode::And: {
            const bool right = pop();
            // The pop stands on the left so that it happens whatever the right value is; the other
            // way round, short-circuiting would leave an operand on the stack. Or does the same.
            stack.push_back(pop() && right);
            break;
        }
        case DepexOpcode::Or: {
            const bool right = pop();
            stack.push_back(pop() || right);
            break;
        }
        case DepexOpcode::Not:
            stack.push_back(!pop());
            break;
        case DepexOpcode::True:
            stack.push_back(true);
            break;
        case DepexOpcode::False:
            stack.push_back(false);
            break;
        case DepexOpcode::Sor:
            break;
        case DepexOpcode::End:
            return pop();
        default:
            return false;
        }
    }
    return false;
}

// Sweeps over all volumes until a sweep starts nothing, because each driver may install what
// another waits for. If the first file needs a protocol of the second, sweep one starts the
// second, sweep two the first, and sweep three ends the loop.
EFI_STATUS Boot::Dispatch()
{
    if (!events.CheckTpl("Dispatch", Tpl::Callback))
        return EFI_UNSUPPORTED;
    // A driver that calls Dispatch from its entry point comes back here while the outer call is
    // still sweeping.
    if (dispatching_)
        return EFI_ALREADY_STARTED;
    dispatching_ = true;
    bool any = false;
    for (bool progress = true; progress;) {
        progress = false;
        // An index survives a driver adding a volume, which may reallocate the list; the volume
        // itself stays put behind its unique_ptr.
        for (usize v = 0; v < volumes_.size(); ++v) {
            FirmwareVolume& volume = *volumes_[v];
            for (const VolumeFile& file : volume.Layout().Files()) {
                if (file.type != FvFileType::Driver || std::ranges::find(dispatched_, &file) != dispatched_.end() ||
                    !DependenciesMet(file))
                    continue;
                // Noted before the start, so that a file is taken up once whatever becomes of it.
                // The list holds addresses, so the layout's files must not move.
                dispatched_.push_back(&file);
                progress = any = true;
                StartDriverFile(volume, file);
            }
        }
    }
    dispatching_ = false;
    return any ? EFI_SUCCESS : EFI_NOT_FOUND;
}

// The code that runs is the linked entry point, with one registered for the file name preferred
// over DriverEntry. The PE section only supplies the image's bytes, yet a file without one is not
// started.
void Boot::StartDriverFile(FirmwareVolume& volume, const VolumeFile& file)
{
    EntryPoint entry = machine.DriverFor(file.name);
    if (!entry)
        entry = DriverEntry;
    if (!entry)
        return;
    const auto sections = VolumeLayout::Sections(file.data);
    const auto pe = std::ranges::find(sections, SectionType::Pe32, &VolumeSection::type);
    if (pe == sections.end())
        return;
    const EfiHandle image =
        CreateImage(entry, protocols.FirmwareHandle(), volume.handle,
                    PathBuilder().Node(NodeKind::FirmwareFile, {reinterpret_cast<const u8*>(&file.name), 16}).Build());
    Image& record = *FindImage(image);
    // The image base points at the PE bytes of the volume's file, not at the code that is running.
    record.loaded.imageBase = const_cast<u8*>(pe->data.data());
    record.loaded.imageSize = pe->data.size();
    // The loader publishes the package list of the image's HII resource on its handle.
    if (const auto packages = FindHiiResource(pe->data)) {
        // Install takes the handle by address, so it gets a copy. The package list must be there
        // before StartImage, as the driver may look for it in its entry point.
        EfiHandle handle = image;
        protocols.Install(&handle, &EfiHiiPackageListProtocol::Id, InterfaceType::Native,
                          const_cast<u8*>(packages->data()));
    }
    StartImage(image, nullptr, nullptr);
}

}  // namespace hosted
