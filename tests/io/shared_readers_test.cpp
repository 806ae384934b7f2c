// The shared readers of the importers: text decoding, CSV rows, binary fields and numbers.
#include "byte_writer.h"
#include "io/import/format_value_parser.h"
#include "io/import/import_error.h"
#include "io/import/legacy_csv_reader.h"
#include "io/import/legacy_text_decoder.h"
#include "io/import/little_endian_reader.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace orvelle;
using orvelle::test::ByteWriter;

// Without a byte order mark, the position of the zero byte in a pair decides the encoding: 41 00
// is little-endian UTF-16, 00 41 is big-endian. Bytes with neither mark nor zeros are read as
// ISO-8859-2, so F5 becomes ő and the UTF-8 mark EF BB BF comes out as three letters. 80 and 9F
// stay control characters instead of turning into the printable signs of Windows-1250.
TEST(LegacyTextDecoder, TellsTheEncodingFromMarksAndZeroBytes)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"one byte", ByteWriter().bytes({0x41}), QStringLiteral("A")},
        {"UTF-16 LE without mark", ByteWriter().bytes({0x41, 0x00, 0x42, 0x00}), QStringLiteral("AB")},
        {"UTF-16 LE mark", ByteWriter().bytes({0xFF, 0xFE, 0x41, 0x00}), QStringLiteral("A")},
        {"UTF-16 BE mark", ByteWriter().bytes({0xFE, 0xFF, 0x00, 0x41}), QStringLiteral("A")},
        {"UTF-16 BE without mark", ByteWriter().bytes({0x00, 0x41, 0x00, 0x42}), QStringLiteral("AB")},
        {"odd last byte dropped", ByteWriter().bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}), QStringLiteral("A")},
        {"ISO-8859-2 accents", ByteWriter().bytes({0xE1, 0xF5, 0xFB}), QStringLiteral("áőű")},
        {"ISO-8859-2 capitals", ByteWriter().bytes({0xC1, 0xD5, 0xDB, 0xA1, 0xFF}), QStringLiteral("ÁŐŰĄ˙")},
        {"UTF-8 mark is not detected", ByteWriter().bytes({0xEF, 0xBB, 0xBF}), QStringLiteral("ďťż")},
        {"control bytes kept", ByteWriter().bytes({0x80, 0x9F}), QString(QChar(0x80)) + QChar(0x9F)},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LegacyTextDecoder::decode(c.bytes), c.text);
    }
}

// The size counts UTF-16 units, so the pair D83D DE00 takes two, the lone D83D one and "A" one,
// which makes 4. The size is asserted first because the index accesses below need all four units.
TEST(LegacyTextDecoder, JoinsSurrogatePairsAndKeepsLoneOnes)
{
    // U+1F600 as a pair, then a lone high surrogate before "A".
    const QByteArray bytes = ByteWriter().bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0x3D, 0xD8, 0x41, 0x00});
    const QString text = LegacyTextDecoder::decode(bytes);
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(text.left(2), QString::fromUcs4(U"\U0001F600", 1));
    EXPECT_EQ(text[2].unicode(), 0xD83D);
    EXPECT_EQ(text[3], QLatin1Char('A'));
}

TEST(LegacyTextDecoder, WholeFilesLoseTheirFirstMarkAndFallBackFromUtf8)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString legacy;
        QString utf8OrLegacy;
    };
    // The result holds three U+FEFF: one written as raw bytes at the front and two inside the
    // text.
    const QByteArray utf8 = ByteWriter().bytes({0xEF, 0xBB, 0xBF}).utf8(QStringLiteral("Győr\uFEFFx\uFEFF"));
    // As UTF-8, the leading mark and the next U+FEFF go and the last one stays. The legacy reading
    // has no U+FEFF to remove, since each mark has become three letters there, and ő (C5 91) has
    // become U+0139 U+0091. In the second row F5 cannot occur in UTF-8, so both functions end with
    // the ISO-8859-2 reading.
    const Case cases[] = {
        {"UTF-8 with its mark and two more", utf8,
         QStringLiteral("\u010F\u0165\u017CGy\u0139\u0091r\u010F\u0165\u017Cx\u010F\u0165\u017C"),
         QStringLiteral("Győrx\uFEFF")},
        {"not UTF-8", ByteWriter().bytes({0x47, 0x79, 0xF5, 0x72}), QStringLiteral("Győr"), QStringLiteral("Győr")},
        {"UTF-16 with its mark", ByteWriter().utf16le(QStringLiteral("a\uFEFFb")), QStringLiteral("ab"), QStringLiteral("ab")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegacyTextDecoder::decodeFile(c.bytes), c.legacy) << c.what;
        EXPECT_EQ(LegacyTextDecoder::decodeUtf8OrLegacyFile(c.bytes), c.utf8OrLegacy) << c.what;
    }
}

TEST(LegacyCsvReader, SplitsRowsAndFieldsByTheQuotingRules)
{
    struct Case {
        const char* what;
        QString text;
        QList<QStringList> rows;
    };
    // A quote switches quoting on or off wherever it stands, so a"b,c"d is the single field ab,cd,
    // while a doubled quote inside quotes yields one quote. CR, LF and CR LF each end a row. A row
    // whose fields hold nothing but white space is dropped, yet the fields of a kept row are
    // neither trimmed nor left out when empty.
    const Case cases[] = {
        {"quoted comma", QStringLiteral("a,\"b,c\",d"), {{"a", "b,c", "d"}}},
        {"doubled quote", QStringLiteral("\"x\"\"y\""), {{"x\"y"}}},
        {"CR LF CR LF", QStringLiteral("a\r\n\r\nb"), {{"a"}, {"b"}}},
        {"lone CR and LF", QStringLiteral("a\rb\nc"), {{"a"}, {"b"}, {"c"}}},
        {"blank row left out", QStringLiteral("a\n , \t\nb"), {{"a"}, {"b"}}},
        {"trailing comma", QStringLiteral("a,"), {{"a", ""}}},
        {"quotes inside a field", QStringLiteral("a\"b,c\"d"), {{"ab,cd"}}},
        {"line break inside quotes", QStringLiteral("\"a\nb\",c\n"), {{"a\nb", "c"}}},
        {"fields not trimmed", QStringLiteral(" a , b "), {{" a ", " b "}}},
        {"empty", QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LegacyCsvReader::parse(c.text), c.rows);
    }
}

namespace {

// Returns an empty string when f does not throw, so comparing the result with a message also
// proves that something was thrown.
QString failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return shortImportError(e);
    }
    return {};
}

} // namespace

TEST(LittleEndianReader, ReadsFieldsAndMovesPastThem)
{
    // The fixed string ends at its first zero byte but still uses up its full width of 4, so the
    // 43 behind the zero is skipped. Then FF FF is -1, 01 80 is 0x8001 or -32767, and FE is -2,
    // which uses all 9 bytes.
    LittleEndianReader r(ByteWriter().bytes({0x41, 0x42, 0x00, 0x43, 0xFF, 0xFF, 0x01, 0x80, 0xFE}));
    EXPECT_EQ(r.readFixedString(4), QStringLiteral("AB"));
    EXPECT_EQ(r.position(), 4);
    EXPECT_EQ(r.readInt16(), -1);
    EXPECT_EQ(r.readInt16(), -32767);
    EXPECT_EQ(r.readInt8(), -2);
    EXPECT_EQ(r.remaining(), 0);

    LittleEndianReader d(ByteWriter().bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0xC1}));
    EXPECT_EQ(d.readDouble(), 1.5);
    EXPECT_EQ(d.readUint8(), 0xC1);
}

TEST(LittleEndianReader, FailsWithoutMovingWhenBytesRunShort)
{
    LittleEndianReader r(ByteWriter().bytes({0x41, 0x42, 0x43}));
    r.seek(1);
    // From position 1 two bytes are left: too few for a double or a string of 3. A negative length
    // fails in the same way. In the last entry the first readInt16 succeeds and the second finds
    // nothing.
    const std::function<void()> reads[] = {
        [&] { r.readDouble(); },
        [&] { r.readFixedString(3); },
        [&] { r.readFixedString(-1); },
        [&] {
            r.readInt16();
            r.readInt16();
        },
    };
    for (const auto& read : reads) {
        // The last entry moves the position before it fails, so each read gets a fresh start.
        r.seek(1);
        EXPECT_EQ(failureOf(read), QStringLiteral("Hiányos adatfájl."));
    }
    // The position just behind the last byte is valid for seek; only reading or moving on from
    // there fails. Reads and moves report different messages.
    r.seek(3);
    EXPECT_EQ(r.position(), 3);
    EXPECT_EQ(failureOf([&] { r.readUint8(); }), QStringLiteral("Hiányos adatfájl."));
    EXPECT_EQ(failureOf([&] { r.skip(1); }), QStringLiteral("A fájl vége váratlanul következett."));
    EXPECT_EQ(failureOf([&] { r.seek(-1); }), QStringLiteral("A fájl vége váratlanul következett."));
    // Adding this distance to position 3 would overflow qint64, so the bounds check must not
    // depend on the plain sum.
    EXPECT_EQ(failureOf([&] { r.skip(std::numeric_limits<qint64>::max()); }),
              QStringLiteral("A fájl vége váratlanul következett."));
    // None of the refused calls above has changed the position, and a negative skip may still go
    // back from it.
    EXPECT_EQ(r.position(), 3);
    r.skip(-2);
    EXPECT_EQ(r.position(), 1);
}

TEST(LittleEndianReader, ReadsWideAndUnsignedFieldsAndNamesItsShortRead)
{
    // The second argument replaces the default message for short reads, and peekUint8 and readView
    // use it too.
    LittleEndianReader r(ByteWriter()
                             .bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F})
                             .bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
                         QStringLiteral("Csonka."));
    EXPECT_EQ(r.peekUint8(), 0xFE);
    EXPECT_EQ(r.position(), 0);
    EXPECT_EQ(r.readUint16(), 0xFFFE);
    EXPECT_EQ(r.readUint32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.readFloat(), 1.5f);
    EXPECT_EQ(r.readInt64(), -1);
    EXPECT_EQ(failureOf([&] { r.peekUint8(); }), QStringLiteral("Csonka."));
    EXPECT_EQ(failureOf([&] { r.readView(1); }), QStringLiteral("Csonka."));
    // readView moves the position like the other reads: it covers bytes 1 to 3, so the next read
    // starts at byte 4 with FF FF 00 00, which is 0x0000FFFF in little-endian order.
    r.seek(1);
    EXPECT_EQ(r.readView(3), QByteArrayView("\xFF\xFF\xFF", 3));
    EXPECT_EQ(r.readUint32(), 0x0000FFFFu);
}

TEST(FormatValueParser, ReadsNumbersAndDecimals)
{
    struct N {
        QString text;
        qint64 value;
    };
    // Text that is not a whole number gives 0 rather than a truncated value, so "12.5" is not 12
    // and a caller cannot tell bad text from a real zero. Hexadecimal may carry a sign, Unicode
    // spaces are trimmed, and one more than the largest qint64 also gives 0.
    const N numbers[] = {
        {" 7 ", 7}, {"12.5", 0}, {"", 0}, {"-3", -3}, {"+4", 4}, {"0x1F", 31}, {"-0x10", -16}, {"1e3", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()}, {"9223372036854775808", 0},
        {QStringLiteral("\u00A05\u3000"), 5}, {"abc", 0},
    };
    for (const N& n : numbers) {
        SCOPED_TRACE(n.text.toStdString());
        EXPECT_EQ(FormatValueParser::number(n.text), n.value);
    }
    struct D {
        QString text;
        double value;
    };
    // A comma counts as the decimal point, so "1.234,5" has two separators and gives 0. The words
    // NaN and Infinity are refused as well.
    const D decimals[] = {
        {"1,5", 1.5}, {"1.234,5", 0}, {" -0.5 ", -0.5}, {".5", 0.5}, {"5.", 5}, {"2e2", 200}, {"NaN", 0},
        {"Infinity", 0}, {"", 0}, {"x1", 0},
    };
    for (const D& d : decimals) {
        SCOPED_TRACE(d.text.toStdString());
        EXPECT_EQ(FormatValueParser::decimal(d.text), d.value);
    }
    // An overflowing number does become infinite, so callers that need a finite value must check
    // for it.
    EXPECT_TRUE(std::isinf(FormatValueParser::decimal(QStringLiteral("1e999"))));
}

TEST(FormatValueParser, ToIntRoundsHalvesAwayAndRefusesWhatIntCannotHold)
{
    EXPECT_EQ(FormatValueParser::toInt(2.5), 3);
    EXPECT_EQ(FormatValueParser::toInt(-2.5), -3);
    EXPECT_EQ(FormatValueParser::toInt(-1800.0), -1800);
    // int ends near 2.147e9, so 3e9 is out of range in both directions. NaN and the infinities
    // must be refused before a cast, which would be undefined for them.
    const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 3e9, -3e9};
    for (double v : bad)
        EXPECT_EQ(failureOf([&] { FormatValueParser::toInt(v); }), QStringLiteral("Érvénytelen számérték.")) << v;
    EXPECT_EQ(failureOf([&] { FormatValueParser::toInt(qint64(1) << 40); }), QStringLiteral("Érvénytelen számérték."));
}

TEST(ShortImportError, RemovesTheFormatPrefixOnlyFromFormatErrors)
{
    EXPECT_EQ(shortImportError(FormatError(QStringLiteral("Hiányos adatfájl."))), QStringLiteral("Hiányos adatfájl."));
    EXPECT_EQ(importErrorText(FormatError(QStringLiteral("x"))), QStringLiteral("FormatException: x"));
    EXPECT_EQ(shortImportError(Error(QStringLiteral("disk gone"))), QStringLiteral("disk gone"));
    // The prefix is removed at its first occurrence, even in the middle of the text, and a second
    // one stays.
    EXPECT_EQ(shortImportError(QStringLiteral("a FormatException: b FormatException: c")),
              QStringLiteral("a b FormatException: c"));
}
