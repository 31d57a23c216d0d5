// A stack of its own for code that the machine runs: a boot, or the timers that fire while a test moves the clock.
// A reset abandons the fiber where it stands, as a real reset abandons the processor's state, and the test goes on.
#pragma once

#include <functional>
#include <ucontext.h>

namespace hosted {

class Fiber {
public:
    explicit Fiber(std::function<void()> body);
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Runs the fiber until it yields, returns or is abandoned. Not from a fiber.
    void Resume();

    // From the fiber itself: back to whoever resumed it, until the next Resume.
    void Yield();

    // From the fiber itself: back to whoever resumed it, for good. Nothing on its stack is unwound.
    [[noreturn]] void Abandon();

    bool Done() const { return state_ == State::Returned || state_ == State::Abandoned; }
    bool Suspended() const { return state_ == State::Suspended; }

    // The fiber whose code runs now, or null on the test's own stack.
    static Fiber* Current();

    // While set, new stacks are filled with a pattern, so that DeepestUse can tell how far down they were written.
    static inline bool paintStacks = false;
    // The bytes from the top of the stack down to the deepest that code wrote; 0 for a stack that was not painted.
    size_t DeepestUse() const;

private:
    enum class State { New, Running, Suspended, Returned, Abandoned };

    static void Start();
    void SwitchOut(bool forGood);

    std::function<void()> body_;
    State state_ = State::New;
    void* stack_ = nullptr;
    bool painted_ = false;
    ucontext_t context_{};
    ucontext_t caller_{};
    // What the sanitizer needs to follow the switches between the stacks.
    void* fakeStack_ = nullptr;
    void* callerFakeStack_ = nullptr;
    const void* callerStackBottom_ = nullptr;
    size_t callerStackSize_ = 0;
};

}  // namespace hosted
