// Makes a row of the hook table from a list of functions: `HookPoint<void()> row = Attach<First, Second>();`
#pragma once

#include <array>

#include "core/support/Hooks.h"

template <auto... Members>
class Attach {
public:
    template <typename R, typename... Params>
    consteval operator HookPoint<R(Params...)>() const
    {
        return {.inTable = true, .members = Row<R, Params...>};
    }

private:
    // Lets a member return a status at a hook point that has no use for it.
    template <auto Member, typename R, typename... Params>
    static R Call(Params... arguments)
    {
        if constexpr (std::is_void_v<R>)
            static_cast<void>(Member(arguments...));
        else
            return Member(arguments...);
    }

    template <typename R, typename... Params>
    static constexpr std::array<R (*)(Params...), sizeof...(Members)> Row{&Call<Members, R, Params...>...};
};
