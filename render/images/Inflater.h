// Our own decoder of zlib-wrapped DEFLATE streams. It keeps no decompressed copy: the bytes go to a sink as they are
// produced, in pieces of up to 32 KiB.
#pragma once

#include "Result.h"
#include "core/support/Bytes.h"

class InflateSink {
public:
    // A failure stops the inflate and is its result.
    virtual EFI_STATUS Write(Bytes bytes) = 0;

protected:
    ~InflateSink() = default;
};

// Inflates up to the end of the last block; what follows it (the Adler-32) is not read. A preset dictionary and a
// compression method other than DEFLATE are EFI_UNSUPPORTED; a stream that is cut or malformed is
// EFI_COMPROMISED_DATA.
EFI_STATUS ZlibInflate(Bytes stream, InflateSink& sink);
