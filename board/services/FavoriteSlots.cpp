/*
 * Publishes a view of the board's favourite slots; the rows are not copied, so they must outlive
 * the table.
 */
#include "board/services/FavoriteSlots.h"

#include "board/forms/BoardForms.h"
#include "core/support/Protocols.h"

namespace {

constinit FavoriteSlotTableProtocol table{};

}  // namespace

EFI_STATUS InstallFavoriteSlotTable()
{
    const std::span<const FavoriteSlotRow> slots = BoardFavouriteSlots();
    table = {.rows = slots.data(), .rowCount = slots.size()};
    return InstallProtocolOnce(table);
}
