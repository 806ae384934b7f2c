#include "core/text/string_extension.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace orvelle::StringExtension;

TEST(StringExtension, RemoveAccents)
{
    struct Case {
        const char* text;
        const char* plain;
        const char* extended;
    };
    const Case cases[] = {
        {"Győr", "Gyor", "Gyodr"},
        {"Árpád", "Arpad", "ABrpabd"},
        {"ÉLŐ ÜGY", "ELO UGY", "EBLOD UCGY"},
        {"ñ ç ř", "ñ ç ř", "ñ ç ř"}, // letters of other languages pass
        {"x😀ü", "x😀u", "x😀uc"},     // a surrogate pair stays whole
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(removeAccents(text), QString::fromUtf8(c.plain));
        EXPECT_EQ(removeAccents(text, true), QString::fromUtf8(c.extended));
    }
}

// The one-pass key must equal the two-step fold for every kind of letter.
TEST(StringExtension, LowerFoldedEqualsLoweredFold)
{
    const char* const names[] = {"Győr", "ÁRPÁD ÉVA", "Zoë Ñúñez", "İstanbul", "Straße", "x😀Ü", "", "Ödön-Ő 12",
                                 "MARIA", "ǅemal"};
    for (const char* name : names) {
        const QString text = QString::fromUtf8(name);
        EXPECT_EQ(lowerFolded(text), removeAccents(text.toLower(), true)) << name;
    }
}

TEST(StringExtension, CompareToLocalized)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"ó", "ö", -1},
        {"öt", "ó", 1},
        {"a", "á", -1},
        {"ab", "áa", -1},   // the first letter decides
        {"Zebra", "alma", -1}, // upper case first
        {"ő", "p", -1},     // accented vowels stay with their base letter
        {"Ágnes", "Ágnes", 0},
        {"alma", "almafa", -1},
    };
    for (const Case& c : cases) {
        const int r = compareToLocalized(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(StringExtension, SanitizeXls)
{
    struct Case {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"Transits 2024: a/b", "Transits 2024- a-b"},
        {"\\*?\"[]", "------"},
        {"", "Sheet"},
        {"History", "History 1"},
        {" History ", "History"}, // the reserved-name test comes before the trimming
        {QString(40, QLatin1Char('x')), QString(31, QLatin1Char('x'))},
        {QLatin1Char(' ') + QString(29, QLatin1Char('y')), QString(29, QLatin1Char('y'))},
        {"   ", "Sheet"}, // never an empty sheet name
    };
    for (const Case& c : cases)
        EXPECT_EQ(sanitizeXls(c.text), c.expected) << c.text.toStdString();
}
