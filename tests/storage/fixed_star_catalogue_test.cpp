// Reading the star catalogue for the fixed-star choice: comments, grouping by designation,
// the signs and sums of the angles, and the order.
#include "storage/fixed_star_catalogue.h"

#include <gtest/gtest.h>

using namespace orvelle;

TEST(FixedStarCatalogue, LinesGroupByDesignationAndTheAnglesKeepTheirSign)
{
    // Two lines share alTau and make one star: the first line's numbers stand, and the second
    // gives only an alias. The indented comment, the blank line and the lone comma make none.
    const QString text = QStringLiteral(
        "   # x,comment,ICRS,01,00,00,+00,00,00,0,0,0,0,1.0\r\n"
        "Aldebaran,alTau,ICRS,04,35,55.2,+16,30,33,0,0,0,0,0.86\r\n"
        "Rohini,alTau,ICRS,09,00,00,+00,00,00,0,0,0,0,9\r\n"
        ",deAnd,ICRS,00,39,19.6,+30,51,39,0,0,0,0,3.27\r\n"
        "South,xx,ICRS,00,00,00,-00,30,00,0,0,0,0,bad\r\n"
        "North,yy,ICRS,00,00,00,00,30,00\r\n"
        "Furud,zeCMa,ICRS,06,20,18.8,-30,03,48,0,0,0,0,3.0\r\n"
        "\r\n"
        ",\r\n");
    const QList<CatalogueStar> stars = parseFixedStarCatalogue(text);
    QStringList keys;
    for (const CatalogueStar& s : stars)
        keys << s.key();
    // Named stars come in name order, not file order, with the unnamed one after them under a key
    // made from its designation.
    EXPECT_EQ(keys, (QStringList{"Aldebaran", "Furud", "North", "South", ", deAnd"}));

    const CatalogueStar& aldebaran = stars[0];
    EXPECT_EQ(aldebaran.aliases, QStringList{"Rohini"});
    // In hours: 4 + 35/60 + 55.2/3600 is about 4.598667.
    EXPECT_NEAR(aldebaran.rightAscension, 4.598666, 1e-6) << "the first line's fields";
    EXPECT_NEAR(aldebaran.magnitude, 0.86, 1e-12);
    // The sign has to come from the text, since -00 as a number is plain 0: -(0 + 30/60) = -0.5.
    EXPECT_DOUBLE_EQ(stars[3].declination, -0.5) << "\"-00\" degrees is south";
    EXPECT_DOUBLE_EQ(stars[3].magnitude, 0) << "unreadable counts as 0";
    EXPECT_DOUBLE_EQ(stars[2].declination, 0.5);
    EXPECT_DOUBLE_EQ(stars[2].magnitude, 0) << "missing counts as 0";
    EXPECT_TRUE(stars[4].name.isEmpty());
}

TEST(FixedStarCatalogue, TheShippedCatalogueHoldsItsStars)
{
    const QList<CatalogueStar> stars = readFixedStarCatalogue();
    EXPECT_EQ(stars.size(), 1117);
    // A path that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(readFixedStarCatalogue(QStringLiteral("/nonexistent/sefstars.txt")).isEmpty());
}
