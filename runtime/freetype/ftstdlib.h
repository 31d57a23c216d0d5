/* The standard library as FreeType sees it in the firmware: the compiler's freestanding headers and our own
 * functions. There are no files and no environment; memory comes from the caller's memory record. */
#ifndef FTSTDLIB_H_
#define FTSTDLIB_H_

#include <limits.h>
#include <stdarg.h>
#include <stddef.h>

#include "runtime/freetype/Freestanding.h"

#define ft_ptrdiff_t ptrdiff_t

#define FT_CHAR_BIT CHAR_BIT
#define FT_USHORT_MAX USHRT_MAX
#define FT_INT_MAX INT_MAX
#define FT_INT_MIN INT_MIN
#define FT_UINT_MAX UINT_MAX
#define FT_LONG_MIN LONG_MIN
#define FT_LONG_MAX LONG_MAX
#define FT_ULONG_MAX ULONG_MAX
#define FT_LLONG_MAX LLONG_MAX
#define FT_LLONG_MIN LLONG_MIN
#define FT_ULLONG_MAX ULLONG_MAX

#define ft_memchr FreestandingMemchr
#define ft_memcmp __builtin_memcmp
#define ft_memcpy __builtin_memcpy
#define ft_memmove __builtin_memmove
#define ft_memset __builtin_memset
#define ft_strcat FreestandingStrcat
#define ft_strcmp FreestandingStrcmp
#define ft_strcpy FreestandingStrcpy
#define ft_strlen FreestandingStrlen
#define ft_strncmp FreestandingStrncmp
#define ft_strncpy FreestandingStrncpy
#define ft_strrchr FreestandingStrrchr
#define ft_strstr FreestandingStrstr

#define ft_qsort FreestandingQsort

#define ft_jmp_buf FreestandingJumpBuffer
#define ft_setjmp(buffer) FreestandingSetjmp((FreestandingJumpBuffer*)&(buffer))
#define ft_longjmp(buffer, value) FreestandingLongjmp((FreestandingJumpBuffer*)&(buffer), value)

#endif
