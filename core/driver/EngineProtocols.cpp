#include "core/driver/EngineProtocols.h"

#include "BgrtStatusProtocol.h"
#include "PostServicesProtocol.h"
#include "core/setup/FormBrowser.h"
#include "core/support/Firmware.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "post/BgrtTable.h"
#include "post/PostFlow.h"
#include "post/PostServices.h"
#include "uefi/FormBrowser2.h"

namespace {

u64 EFIAPI GetPostState(usize, usize, usize, usize)
{
    return std::to_underlying(Post().state.load());
}

constexpr PostServicesProtocol PostServices{
    .RunPostToBoot = RunPostToBoot,
    .PrintPostMessageLine = PrintPostMessageLine,
    .PrintPostMessageLineEx = PrintPostMessageLineEx,
    .DrawPostString = DrawPostString,
    .ShowPostMessageBox = ShowPostMessageBox,
    .SwitchLogoToTextScreen = SwitchLogoToTextScreen,
    .SetPostCursor = SetPostCursor,
    .GetPostCursor = GetPostCursor,
    .ConfigurePostProgressBar = ConfigurePostProgressBar,
    .StepPostProgressBar = StepPostProgressBar,
    .GetPostState = GetPostState,
    .ShowPostInfoBox = ShowPostInfoBox,
    .SetPostMessageAttribute = SetPostMessageAttribute,
    .RunPostPopupList = RunPostPopupList,
    .ShowPostMessageBoxEx = ShowPostMessageBoxEx,
    .ShowPostProgressBox = ShowPostProgressBox,
    .GetPostMessageAttribute = GetPostMessageAttribute,
    .ReservedPostService = ReservedPostService,
};

// Callers take the table as gone whatever happened to it.
EFI_STATUS EFIAPI InvalidateBgrtService()
{
    InvalidateBgrt();
    return EFI_SUCCESS;
}

constexpr BgrtStatusProtocol BgrtStatus{.InvalidateBgrt = InvalidateBgrtService};

struct Installed {
    EfiHandle engine = nullptr;
    bool formBrowser = false;
    bool bgrtStatus = false;
};
constinit Installed installed;

// The firmware may come with a browser of its own; ours takes its place. Only the first one found is removed.
void RemoveOtherFormBrowser()
{
    const auto handles = HandlesWith<EfiFormBrowser2Protocol>();
    if (handles.empty())
        return;
    if (const auto* other = FindProtocol<EfiFormBrowser2Protocol>(handles[0]))
        UninstallProtocol(handles[0], *other);
}

}  // namespace

EFI_STATUS InstallEngineProtocols()
{
    installed = {};
    EfiHandle engine = nullptr;
    TRY(BootServices().InstallMultipleProtocolInterfaces(&engine, &PostServicesProtocol::Id, &PostServices, nullptr));
    installed = {.engine = engine};
    RemoveOtherFormBrowser();
    installed.formBrowser = InstallProtocol(FormBrowser2(), engine).has_value();
    installed.bgrtStatus = InstallProtocol(BgrtStatus, engine).has_value();
    return EFI_SUCCESS;
}

void UninstallEngineProtocols()
{
    if (!installed.engine)
        return;
    if (installed.bgrtStatus)
        UninstallProtocol(installed.engine, BgrtStatus);
    if (installed.formBrowser)
        UninstallProtocol(installed.engine, FormBrowser2());
    UninstallProtocol(installed.engine, PostServices);
    installed = {};
}
