// The last resort of a freestanding image, for failures that no caller can be told of: out of memory where nothing
// can report it, a broken invariant of the standard library, a pure virtual call. It says so on the console and stops
// the processor, so that nothing goes on to boot or write flash with the image in a state nobody planned for.
#pragma once

// Says "The machine has stopped: <reason> (<detail>)." `detail` is the library's own ASCII text, or null.
[[noreturn]] void Stop(const char16_t* reason, const char* detail = nullptr);
