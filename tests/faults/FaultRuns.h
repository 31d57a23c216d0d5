// What the fault runs share: the variable store as a test keeps and compares it, and the points of an operation at
// which a fault is injected.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/firmware/Machine.h"
#include "tests/firmware/Misuse.h"

namespace faults {

using Store = std::vector<hosted::Nvram::Variable>;

inline const hosted::Nvram::Variable* Find(const Store& store, const hosted::Nvram::Variable& like)
{
    const auto found = std::ranges::find_if(store, [&](const hosted::Nvram::Variable& variable) {
        return variable.name == like.name && variable.vendor == like.vendor;
    });
    return found == store.end() ? nullptr : &*found;
}

// The board counts the saves, those that met a fault too: a count is no setting, and is not compared.
inline bool IsSaveCounter(const hosted::Nvram::Variable& variable)
{
    return variable.name == u"SetUpdateCountVar";
}

inline bool SameValue(const hosted::Nvram::Variable* a, const hosted::Nvram::Variable* b)
{
    if ((a && IsSaveCounter(*a)) || (b && IsSaveCounter(*b)))
        return true;
    if (!a || !b)
        return a == b;
    return a->attributes == b->attributes && a->data == b->data;
}

// The same variables with the same values, in any order.
inline bool SameStore(const Store& a, const Store& b)
{
    return std::ranges::all_of(b, [&](const auto& variable) { return Find(a, variable) != nullptr; }) &&
           std::ranges::all_of(a, [&](const auto& variable) { return SameValue(&variable, Find(b, variable)); });
}

// The variables in which two stores differ, for a report.
inline std::string Differences(const Store& a, const Store& b)
{
    std::string names;
    for (const auto& variable : a)
        if (!SameValue(&variable, Find(b, variable)))
            names += " " + hosted::Narrow(variable.name);
    for (const auto& variable : b)
        if (!Find(a, variable))
            names += " " + hosted::Narrow(variable.name);
    return names;
}

// Puts the store back as it was, through the test's own access.
inline void Restore(Machine& machine, const Store& store)
{
    const Store now = machine.Nvram().All();
    for (const auto& variable : now)
        machine.Nvram().Remove(variable.name, variable.vendor);
    for (const auto& variable : store)
        machine.Nvram().Write(variable.name, variable.vendor, variable.attributes, variable.data);
}

// Every variable holds what it held before or what a whole save stores: none is damaged, none is half-written.
inline void ExpectEachVariableOldOrNew(Machine& machine, const Store& before, const Store& after,
                                       const std::string& context)
{
    const Store now = machine.Nvram().All();
    Store names = before;
    for (const auto& variable : after)
        if (!Find(names, variable))
            names.push_back(variable);
    for (const auto& variable : now)
        if (!Find(names, variable))
            names.push_back(variable);
    for (const auto& variable : names) {
        const auto* stored = Find(now, variable);
        EXPECT_TRUE(SameValue(stored, Find(before, variable)) || SameValue(stored, Find(after, variable)))
            << context << ": " << hosted::Narrow(variable.name) << " is neither as it was nor as saved";
    }
}

// Every Boot#### option that was stored is still stored, and BootOrder names each of them.
inline void ExpectBootOptionsKept(Machine& machine, const Store& before, const std::string& context)
{
    const Store now = machine.Nvram().All();
    const auto order = machine.Nvram().Read(u"BootOrder").value_or(std::vector<u8>{});
    for (const auto& variable : before) {
        if (variable.vendor != GlobalVariableGuid || variable.name.size() != 8 || !variable.name.starts_with(u"Boot") ||
            !std::isxdigit(variable.name[4]) || variable.name == u"BootNext")
            continue;
        EXPECT_TRUE(SameValue(Find(now, variable), &variable))
            << context << ": " << hosted::Narrow(variable.name) << " was lost or changed";
        const u16 number = static_cast<u16>(std::stoul(hosted::Narrow(variable.name.substr(4)), nullptr, 16));
        bool listed = false;
        for (usize at = 0; at + 1 < order.size(); at += 2)
            listed |= (order[at] | order[at + 1] << 8) == number;
        EXPECT_TRUE(listed) << context << ": BootOrder lost " << hosted::Narrow(variable.name);
    }
}

// The points of an operation of `count` steps at which to inject a fault: every one when TORVEX_FAULTS_EVERY is
// set, else the first ones and an even spread of the rest, so that the run with the other tests stays short.
inline std::vector<usize> Spread(usize count, usize limit = 48)
{
    std::vector<usize> points;
    if (std::getenv("TORVEX_FAULTS_EVERY") || count <= limit) {
        for (usize at = 0; at <= count; ++at)
            points.push_back(at);
        return points;
    }
    const usize first = limit / 3;
    for (usize at = 0; at < first; ++at)
        points.push_back(at);
    const usize rest = limit - first;
    for (usize step = 0; step <= rest; ++step)
        points.push_back(first + (count - first) * step / rest);
    return points;
}

}  // namespace faults
