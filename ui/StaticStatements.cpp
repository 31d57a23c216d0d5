#include "ui/StaticStatements.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "core/forms/IfrWalk.h"
#include "uefi/Ifr.h"

namespace {

constexpr usize SubtitleLength = sizeof(EfiIfrSubtitle);
constexpr usize TextLength = sizeof(EfiIfrText);
constexpr usize FirstPageRows = 6;

struct Statements {
    std::array<u8, SubtitleLength> tabBar;
    std::array<u8, SubtitleLength> help;
    std::array<std::array<u8, TextLength>, FirstPageRows> rows;
};

Statements statements = {
    .tabBar = {u8(IfrOpcode::Subtitle), SubtitleLength},
    .help = {u8(IfrOpcode::Subtitle), SubtitleLength},
    .rows = {},
};

void PutStringId(u8* at, StringId id)
{
    std::memcpy(at, &id, sizeof(id));
}

}  // namespace

const u8* StaticStatementSet::FirstPageRow(StringId prompt, StringId help, usize row) const
{
    if (row >= FirstPageRows)
        return nullptr;
    std::array<u8, TextLength>& text = statements.rows[row];
    text[0] = u8(IfrOpcode::Text);
    text[1] = TextLength;
    PutStringId(&text[offsetof(EfiIfrText, statement.prompt)], prompt);
    PutStringId(&text[offsetof(EfiIfrText, statement.help)], help);
    return text.data();
}

const StaticStatementSet& StaticStatements()
{
    // Registered once, so that their addresses can be walked like those of any form's opcodes.
    static const IfrSource source(IfrSource::OfTheImage::Lasting,
                                  Bytes(reinterpret_cast<const u8*>(&statements), sizeof(statements)));
    static const StaticStatementSet set = {.tabBar = statements.tabBar.data(), .help = statements.help.data()};
    static_cast<void>(source);
    return set;
}
