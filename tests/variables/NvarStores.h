// Default stores for tests, laid out record by record as the firmware writes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/variables/NvarStore.h"

namespace testing_variables {

inline constexpr Guid Vendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
inline constexpr Guid Other = "4599D26F-1A11-49B8-B91F-858745CFF824"_guid;

struct RecordSpec {
    std::u16string name;
    std::vector<u8> data;
    bool dataOnly = false;         // A newer copy: no GUID, no name.
    bool ascii = false;            // The name one byte a character.
    std::optional<u8> guidIndex;   // Else the GUID is in the record.
    std::optional<bool> checksum;  // An extended header with a checksum, right or wrong.
};

// Lays records out back to back, as the firmware writes them, and the GUID table behind them.
class StoreBuilder {
public:
    usize Add(const RecordSpec& spec, const Guid& guid = Vendor)
    {
        std::vector<u8> record = {'N', 'V', 'A', 'R', 0, 0, 0xFF, 0xFF, 0xFF, 0};
        u8 flags = nvar::ValidVariable;
        if (spec.dataOnly) {
            flags |= nvar::DataOnly;
        } else {
            if (spec.guidIndex) {
                record.push_back(*spec.guidIndex);
            } else {
                flags |= nvar::InlineGuid;
                record.insert(record.end(), reinterpret_cast<const u8*>(&guid),
                              reinterpret_cast<const u8*>(&guid) + 16);
            }
            for (const char16_t c : spec.name) {
                record.push_back(static_cast<u8>(c));
                if (!spec.ascii)
                    record.push_back(static_cast<u8>(c >> 8));
            }
            record.insert(record.end(), spec.ascii ? 1 : 2, 0);
            if (spec.ascii)
                flags |= nvar::AsciiName;
        }
        record.insert(record.end(), spec.data.begin(), spec.data.end());
        if (spec.checksum) {
            flags |= nvar::ExtendedHeader;
            record.insert(record.end(), {nvar::ExtendedChecksum, 0, 4, 0});
        }
        record[4] = static_cast<u8>(record.size());
        record[5] = static_cast<u8>(record.size() >> 8);
        record[9] = flags;
        if (spec.checksum) {
            u8 sum = 0;
            for (usize at = 10; at < record.size(); ++at)
                sum = static_cast<u8>(sum + record[at]);
            sum = static_cast<u8>(sum + record[4] + record[5] + record[9]);
            record[record.size() - 3] = static_cast<u8>(-sum + (*spec.checksum ? 0 : 1));
        }
        const usize at = bytes.size();
        bytes.insert(bytes.end(), record.begin(), record.end());
        return at;
    }

    void Chain(usize from, usize to)
    {
        const usize next = to - from;
        bytes[from + 6] = static_cast<u8>(next);
        bytes[from + 7] = static_cast<u8>(next >> 8);
        bytes[from + 8] = static_cast<u8>(next >> 16);
    }

    // GUID index 0 is the last 16 bytes.
    std::vector<u8> Build(std::vector<Guid> table = {}) const
    {
        std::vector<u8> store = bytes;
        for (auto guid = table.rbegin(); guid != table.rend(); ++guid)
            store.insert(store.end(), reinterpret_cast<const u8*>(&*guid), reinterpret_cast<const u8*>(&*guid) + 16);
        return store;
    }

    std::vector<u8> bytes;
};

}  // namespace testing_variables
