// The FreeType modules that the driver compiles: a TrueType driver, the tables it reads, and the smooth rasteriser.
#pragma once

// clang-format off: the library's own header comes first.
#include <ft2build.h>
#include <freetype/ftmodapi.h>
#include <freetype/ftrender.h>
#include <freetype/internal/ftdrv.h>
// clang-format on

#define FT_USE_MODULE(type, name) extern "C" const type name;
#include FT_CONFIG_MODULES_H
#undef FT_USE_MODULE

// Adds them, in their order, to a library made by FT_New_Library.
inline FT_Error AddFreeTypeModules(FT_Library library)
{
#define FT_USE_MODULE(type, name)                                                                         \
    if (const FT_Error error = FT_Add_Module(library, reinterpret_cast<const FT_Module_Class*>(&(name)))) \
        return error;
#include FT_CONFIG_MODULES_H
#undef FT_USE_MODULE
    return FT_Err_Ok;
}
