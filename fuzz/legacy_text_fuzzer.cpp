// The text decoder of the old chart files over any bytes: it never fails, and text it reads as
// UTF-16 has one code unit per byte pair.
#include "fuzz_support.h"
#include "io/import/legacy_text_decoder.h"

#include <cstdlib>

using namespace orvelle;

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::setUp(argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = LegacyTextDecoder::decode(bytes);
    if (text.size() > bytes.size())
        std::abort();
    return 0;
}
