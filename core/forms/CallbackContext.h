// What the engine is doing while it calls into a driver: whose package list and variable it serves, and which of the
// engine's services a driver may call back into meanwhile. A driver that the engine calls may update its forms or
// call BrowserCallback, and both work only while these say so.
#pragma once

#include <vector>

#include "uefi/Types.h"

struct DriverCallFlags {
    // Set around every call into a driver's configuration services: forms updated meanwhile are taken at once.
    bool driverCallInProgress = false;
    // Set while defaults are loaded, question callbacks run or driver health is asked.
    bool callbackAllowed = false;
    // Cleared by a tool that runs question callbacks without letting drivers change the browser's values.
    bool storeAllowed = true;
};

DriverCallFlags& DriverCalls();

// Sets one of the flags for a scope and gives it back its earlier value, so that a nested call leaves it set.
class DriverCallFlag {
public:
    explicit DriverCallFlag(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~DriverCallFlag() { flag_ = previous_; }
    DriverCallFlag(const DriverCallFlag&) = delete;
    DriverCallFlag& operator=(const DriverCallFlag&) = delete;

private:
    bool& flag_;
    bool previous_;
};

struct CallbackTarget {
    HiiHandle package = nullptr;
    u32 variableIndex = 0;
};

// The package list and variable that the engine serves while a driver runs. Calls nest: a driver may be called
// while another one's callback is on the stack.
class CallbackContext {
public:
    void Push(CallbackTarget target) { stack_.push_back(target); }
    void Pop()
    {
        if (!stack_.empty())
            stack_.pop_back();
    }
    // Nothing and variable 0 when no driver is being called.
    CallbackTarget Current() const { return stack_.empty() ? CallbackTarget{} : stack_.back(); }
    usize Depth() const { return stack_.size(); }

private:
    std::vector<CallbackTarget> stack_;
};

CallbackContext& CurrentCallbackContext();

// Makes a target current for a scope.
class CallbackScope {
public:
    explicit CallbackScope(CallbackTarget target) { CurrentCallbackContext().Push(target); }
    ~CallbackScope() { CurrentCallbackContext().Pop(); }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
};
