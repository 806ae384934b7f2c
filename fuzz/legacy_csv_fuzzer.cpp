// The CSV reader of the old chart lists over any text: it never fails, and no row it keeps is
// made of blank fields only.
#include "fuzz_support.h"
#include "io/import/format_value_parser.h"
#include "io/import/legacy_csv_reader.h"
#include "io/import/legacy_text_decoder.h"

#include <cstdlib>

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    const QString text = LegacyTextDecoder::decode(fuzz::bytes(data, size));
    for (const QStringList& row : LegacyCsvReader::parse(text)) {
        bool blank = true;
        for (const QString& f : row)
            blank = blank && FormatValueParser::trim(f).isEmpty();
        if (blank)
            std::abort();
    }
    return 0;
}
