// Owners of state that has to be put back on every way out of a scope.
#pragma once

#include <type_traits>
#include <utility>

// A base for objects that others refer to by address.
class Pinned {
public:
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

protected:
    Pinned() = default;
    ~Pinned() = default;
};

// Gives a variable a value for the length of a scope, then the one it had before.
template <typename T>
class [[nodiscard]] ScopedValue : Pinned {
public:
    ScopedValue(T& variable, std::type_identity_t<T> value)
        : variable_(variable), earlier_(std::exchange(variable, std::move(value)))
    {
    }
    ~ScopedValue() { variable_ = std::move(earlier_); }

private:
    T& variable_;
    T earlier_;
};

// Runs a function at the end of the scope, unless dismissed.
template <typename Function>
class [[nodiscard]] ScopeExit : Pinned {
public:
    explicit ScopeExit(Function function) : function_(std::move(function)) {}
    ~ScopeExit()
    {
        if (armed_)
            function_();
    }

    void Dismiss() { armed_ = false; }

private:
    Function function_;
    bool armed_ = true;
};
