#include "post/VariableNames.h"

#include <algorithm>

#include "core/support/Firmware.h"

std::vector<String> ListVariableNames()
{
    std::vector<String> names;
    std::vector<char16_t> name(40, u'\0');
    Guid vendor{};
    for (;;) {
        usize size = name.size() * sizeof(char16_t);
        const EFI_STATUS status = RuntimeServices().GetNextVariableName(&size, name.data(), &vendor);
        if (status == EFI_BUFFER_TOO_SMALL) {
            name.resize(size / sizeof(char16_t) + 1, u'\0');
            continue;
        }
        if (Failed(status))
            return names;
        names.emplace_back(name.begin(), std::find(name.begin(), name.end(), u'\0'));
    }
}
