/* The C library functions that FreeType calls, for an image that has no C library. Memory is copied, moved, set and
 * compared by the compiler's built-ins, whose definitions the runtime gives every image. */
#ifndef RUNTIME_FREETYPE_FREESTANDING_H
#define RUNTIME_FREETYPE_FREESTANDING_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The registers that the Microsoft x64 calling convention keeps across a call: rbx, rbp, rdi, rsi, rsp, r12 to r15
 * and the return address, then xmm6 to xmm15. */
typedef struct {
    unsigned long long registers[10];
    unsigned long long vectors[20];
} FreestandingJumpBuffer;

/* 0 when called; the value given to FreestandingLongjmp (1 for 0) when that jumps back. */
__attribute__((ms_abi, returns_twice)) int FreestandingSetjmp(FreestandingJumpBuffer* buffer);
__attribute__((ms_abi, noreturn)) void FreestandingLongjmp(FreestandingJumpBuffer* buffer, int value);

void FreestandingQsort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*));
void* FreestandingMemchr(const void* memory, int value, size_t size);
size_t FreestandingStrlen(const char* text);
int FreestandingStrcmp(const char* left, const char* right);
int FreestandingStrncmp(const char* left, const char* right, size_t count);
char* FreestandingStrcpy(char* target, const char* source);
char* FreestandingStrncpy(char* target, const char* source, size_t count);
char* FreestandingStrcat(char* target, const char* source);
char* FreestandingStrrchr(const char* text, int character);
char* FreestandingStrstr(const char* text, const char* part);

#ifdef __cplusplus
}
#endif

#endif
