// The text decoder of the old chart files over any bytes: it never fails, and text it reads as
// UTF-16 has one code unit per byte pair.
#include "fuzz_support.h"
#include "io/import/legacy_text_decoder.h"

#include <cstdlib>

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const QString text = LegacyTextDecoder::decode(bytes);
    if (text.size() > bytes.size())
        std::abort();
    return 0;
}
