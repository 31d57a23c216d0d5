// A few values by key, for the board's simulated devices. The standard map needs library code that the firmware
// image lacks, and these hold tens of entries at most.
#pragma once

#include <optional>
#include <utility>
#include <vector>

template <typename Key, typename Value>
class SmallMap {
public:
    std::optional<Value> Find(const Key& key) const
    {
        for (const auto& [k, v] : entries_)
            if (k == key)
                return v;
        return std::nullopt;
    }

    Value Get(const Key& key, Value absent) const { return Find(key).value_or(absent); }

    void Set(const Key& key, Value value)
    {
        for (auto& [k, v] : entries_) {
            if (k == key) {
                v = value;
                return;
            }
        }
        entries_.emplace_back(key, value);
    }

    void Clear() { entries_.clear(); }

private:
    std::vector<std::pair<Key, Value>> entries_;
};
