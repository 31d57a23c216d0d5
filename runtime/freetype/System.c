/* What FreeType asks of the system, in place of its own stdio version: fonts come from memory only, and memory from
 * the memory record that the caller gives the library. */
// clang-format off: the library's own header comes first.
#include <ft2build.h>
#include <freetype/internal/ftdebug.h>
#include <freetype/internal/ftstream.h>
// clang-format on

FT_BASE_DEF(FT_Error) FT_Stream_Open(FT_Stream stream, const char* path)
{
    (void)path;
    if (stream)
        stream->base = NULL;
    return FT_THROW(Cannot_Open_Resource);
}
