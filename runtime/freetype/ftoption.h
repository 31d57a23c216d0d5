/* What of FreeType the driver compiles: TrueType outlines with their hinting, rendered to 8-bit coverage, from fonts
 * in memory. No compression libraries, no other font formats, no colour layers, no debugging. */
#ifndef FTOPTION_H_
#define FTOPTION_H_

#include <ft2build.h>

FT_BEGIN_HEADER

#define FT_CONFIG_OPTION_INLINE_MULFIX
#define FT_MAX_MODULES 8

#define TT_CONFIG_OPTION_EMBEDDED_BITMAPS
#define TT_CONFIG_CMAP_FORMAT_0
#define TT_CONFIG_CMAP_FORMAT_2
#define TT_CONFIG_CMAP_FORMAT_4
#define TT_CONFIG_CMAP_FORMAT_6
#define TT_CONFIG_CMAP_FORMAT_8
#define TT_CONFIG_CMAP_FORMAT_10
#define TT_CONFIG_CMAP_FORMAT_12
#define TT_CONFIG_CMAP_FORMAT_13
#define TT_CONFIG_CMAP_FORMAT_14

/* The fonts' own hinting instructions, with the light subpixel variant that keeps advances as designed. */
#define TT_CONFIG_OPTION_BYTECODE_INTERPRETER
#define TT_CONFIG_OPTION_SUBPIXEL_HINTING 2
#define TT_CONFIG_OPTION_MAX_RUNNABLE_OPCODES 1000000L

/* Limits that the library's shared headers size arrays with, though no Type 1 module is compiled. */
#define T1_MAX_SUBRS_CALLS 16
#define T1_MAX_CHARSTRINGS_OPERANDS 256

/* Derived from the above, as the library expects. */
#define TT_USE_BYTECODE_INTERPRETER
#define TT_SUPPORT_SUBPIXEL_HINTING_MINIMAL

FT_END_HEADER

#endif
