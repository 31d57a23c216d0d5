// What the compiler and the standard library's headers call on failures that, without exceptions, cannot be
// reported: each says what went wrong and stops. Nothing here runs at exit: an image never exits that way.

#include <bits/functexcept.h>

#include "runtime/Stop.h"

namespace std {

void __throw_bad_alloc()
{
    Stop(u"out of memory");
}

void __throw_bad_array_new_length()
{
    Stop(u"an array size was out of range");
}

void __throw_logic_error(const char* what)
{
    Stop(u"an internal error", what);
}

void __throw_invalid_argument(const char* what)
{
    Stop(u"an invalid argument", what);
}

void __throw_length_error(const char* what)
{
    Stop(u"a string or list grew too long", what);
}

void __throw_out_of_range(const char* what)
{
    Stop(u"an index was out of range", what);
}

// The format's arguments are dropped: the text without them names the place well enough.
void __throw_out_of_range_fmt(const char* format, ...)
{
    Stop(u"an index was out of range", format);
}

void __throw_bad_function_call()
{
    Stop(u"an empty function was called");
}

}  // namespace std

extern "C" {

// The headers abort where they would throw a bad_optional_access, bad_variant_access or bad_expected_access.
[[noreturn]] void abort()
{
    Stop(u"a value that is not there was read");
}

void __cxa_pure_virtual()
{
    Stop(u"a pure virtual function was called");
}

// Read by the library's reference counts, which are atomic when it is set: timer callbacks can interrupt the main flow.
int _CRT_MT = 1;

// Destructors of function-local statics register here. They would run at exit, which an image never reaches.
int atexit(void (*)())
{
    return 0;
}

}  // extern "C"
