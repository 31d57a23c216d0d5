#include "tests/firmware/Fiber.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define HOSTED_FIBER_SANITIZED 1
#endif
#endif

namespace hosted {

namespace {

// The driver's frames are deep under the sanitizers, and it keeps big buffers off the stack only on the firmware.
constexpr size_t StackSize = size_t{8} << 20;
constexpr unsigned char StackPaint = 0xA5;

constinit Fiber* current = nullptr;
constinit Fiber* starting = nullptr;

// An abandoned stack still holds the only pointers to what the driver had allocated on it, as memory does after a
// reset. It stays allocated for the rest of the run, so that the leak checker does not take that for a leak.
void KeepForever(void* stack)
{
    static auto* const graveyard = new std::vector<void*>;
    graveyard->push_back(stack);
}

void StartSwitch([[maybe_unused]] void** fakeStack, [[maybe_unused]] const void* bottom, [[maybe_unused]] size_t size)
{
#ifdef HOSTED_FIBER_SANITIZED
    __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#endif
}

void FinishSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** bottom, [[maybe_unused]] size_t* size)
{
#ifdef HOSTED_FIBER_SANITIZED
    __sanitizer_finish_switch_fiber(fakeStack, bottom, size);
#endif
}

}  // namespace

Fiber::Fiber(std::function<void()> body) : body_(std::move(body)) {}

Fiber::~Fiber()
{
    if (!stack_)
        return;
    if (state_ == State::Returned)
        std::free(stack_);
    else
        KeepForever(stack_);
}

Fiber* Fiber::Current()
{
    return current;
}

size_t Fiber::DeepestUse() const
{
    if (!painted_)
        return 0;
    // The stack grows down: the first byte from the bottom that is not the paint is the deepest written.
    const auto* bytes = static_cast<const unsigned char*>(stack_);
    size_t untouched = 0;
    while (untouched < StackSize && bytes[untouched] == StackPaint)
        ++untouched;
    return StackSize - untouched;
}

void Fiber::Resume()
{
    if (current) {
        std::fputs("hosted firmware: a fiber was resumed from another fiber\n", stderr);
        std::abort();
    }
    if (Done())
        return;
    if (state_ == State::New) {
        stack_ = std::malloc(StackSize);
        if (paintStacks && stack_) {
            std::memset(stack_, StackPaint, StackSize);
            painted_ = true;
        }
        getcontext(&context_);
        context_.uc_stack.ss_sp = stack_;
        context_.uc_stack.ss_size = StackSize;
        context_.uc_link = nullptr;
        makecontext(&context_, &Fiber::Start, 0);
        starting = this;
    }
    state_ = State::Running;
    current = this;
    StartSwitch(&callerFakeStack_, stack_, StackSize);
    swapcontext(&caller_, &context_);
    FinishSwitch(callerFakeStack_, nullptr, nullptr);
    current = nullptr;
}

void Fiber::Start()
{
    Fiber* self = starting;
    starting = nullptr;
    FinishSwitch(nullptr, &self->callerStackBottom_, &self->callerStackSize_);
    self->body_();
    self->state_ = State::Returned;
    self->SwitchOut(true);
}

void Fiber::Yield()
{
    state_ = State::Suspended;
    SwitchOut(false);
}

void Fiber::Abandon()
{
    state_ = State::Abandoned;
    SwitchOut(true);
    __builtin_unreachable();
}

void Fiber::SwitchOut(bool forGood)
{
    if (forGood) {
        // A null fake stack tells the sanitizer that this stack is gone.
        StartSwitch(nullptr, callerStackBottom_, callerStackSize_);
        setcontext(&caller_);
    }
    StartSwitch(&fakeStack_, callerStackBottom_, callerStackSize_);
    swapcontext(&context_, &caller_);
    FinishSwitch(fakeStack_, &callerStackBottom_, &callerStackSize_);
}

}  // namespace hosted
