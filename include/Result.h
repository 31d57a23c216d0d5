// How failures travel: an operation returns an EFI_STATUS, or a Result when it also has a value to give.
#pragma once

#include <expected>
#include <utility>

#include "uefi/Status.h"

template <typename T>
using Result = std::expected<T, EFI_STATUS>;

// A failure that converts to any Result and to EFI_STATUS.
struct Error : std::unexpected<EFI_STATUS> {
    constexpr explicit Error(EFI_STATUS status) : unexpected(status) {}
    constexpr operator EFI_STATUS() const { return error(); }
};

constexpr EFI_STATUS StatusOf(EFI_STATUS status)
{
    return status;
}

template <typename T>
constexpr EFI_STATUS StatusOf(const Result<T>& result)
{
    return result ? EFI_SUCCESS : result.error();
}

namespace detail {

constexpr void ValueOf(EFI_STATUS) {}

template <typename T>
constexpr T ValueOf(Result<T>&& result)
{
    return *std::move(result);
}

}  // namespace detail

// Evaluates a Result or an EFI_STATUS. A failure is returned from the enclosing function, which may itself return
// either; otherwise the expression yields the Result's value.
#define TRY(...)                                  \
    ({                                            \
        auto tryOutcome = (__VA_ARGS__);          \
        if (Failed(StatusOf(tryOutcome)))         \
            return Error(StatusOf(tryOutcome));   \
        ::detail::ValueOf(std::move(tryOutcome)); \
    })
