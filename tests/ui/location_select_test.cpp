/*
 * Drives the coordinate form and the location selector with simulated keys and clicks, checking
 * both what the fields show and the value passed on. Two tests take GeoPositionForm alone, where
 * degrees, minutes, seconds and a direction box make one signed position. The other two go through
 * LocationSelect, whose location() has to agree with its form after a location is set, a place is
 * chosen or text is typed. Positions are built with the longitude first.
 */
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/places/geo_position_form.h"
#include "ui/widgets/places/location_select.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "support/qt_print.h"
#include "ui_support.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

using test::typeOver;

// Gives the three fields of one axis as shown. It relies on degrees, minutes and seconds being
// consecutive values of Field, so a reordered enum would break it. A latitude of 45.5 reads 45,
// 30, 0.
QStringList texts(const GeoPositionForm& form, bool latitude)
{
    QStringList t;
    const int first = latitude ? GeoPositionForm::LatitudeDegrees : GeoPositionForm::LongitudeDegrees;
    for (int i = first; i < first + 3; ++i)
        t << form.field(GeoPositionForm::Field(i))->text();
    return t;
}

} // namespace

// Zero degrees leave no number that could carry a minus sign, so the W alone has to turn 30
// minutes into -30/60 = -0.5.
TEST(GeoPositionForm, TheDirectionCarriesTheSignOfAValueUnderOneDegree)
{
    test::useLanguage(QStringLiteral("en"));
    GeoPositionForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    // setFocus() takes effect only in an active window, so the test stops here if activation
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QSignalSpy changed(&form, &GeoPositionForm::changed);
    form.longitudeDirection()->setFocus();
    QTest::keyClick(form.longitudeDirection(), Qt::Key_Down); // to W
    EXPECT_EQ(form.longitudeDirection()->currentText(), QStringLiteral("W"));
    typeOver(form.field(GeoPositionForm::LongitudeMinutes), QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(form.position().longitude, -0.5);
    EXPECT_DOUBLE_EQ(changed.last()[0].value<GeoPosition>().longitude, -0.5);
}

TEST(GeoPositionForm, NinetyIsTheMostAndZeroesMinutesAndSeconds)
{
    // Longitude 19.0, latitude 45.5: the half degree becomes 30 minutes.
    GeoPositionForm form(GeoPosition(19.0, 45.5));
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(texts(form, true), (QStringList{"45", "30", "0"}));
    typeOver(form.field(GeoPositionForm::LatitudeDegrees), QStringLiteral("91"));
    EXPECT_EQ(form.field(GeoPositionForm::LatitudeDegrees)->text(), QStringLiteral("9")) << "91 cannot be typed";
    typeOver(form.field(GeoPositionForm::LatitudeDegrees), QStringLiteral("90"));
    EXPECT_DOUBLE_EQ(form.position().latitude, 90.0);
    typeOver(form.field(GeoPositionForm::LatitudeMinutes), QStringLiteral("15"));
    // Taken literally, 90 degrees and 15 minutes would be 90.25, beyond the pole.
    EXPECT_DOUBLE_EQ(form.position().latitude, 90.0) << "at the pole the minutes stay 0";
    // 181 passes the limit of 180 only with its last digit, so that digit is refused and 18 stays.
    typeOver(form.field(GeoPositionForm::LongitudeDegrees), QStringLiteral("181"));
    EXPECT_EQ(form.field(GeoPositionForm::LongitudeDegrees)->text(), QStringLiteral("18"));
    typeOver(form.field(GeoPositionForm::LongitudeSeconds), QStringLiteral("60"));
    EXPECT_EQ(form.field(GeoPositionForm::LongitudeSeconds)->text(), QStringLiteral("6"));
}

TEST(LocationSelect, LondonAndQuitoKeepTheirSignsAndFractionalSecondsAreCut)
{
    test::quietUi();
    test::useLanguage(QStringLiteral("en"));
    const GeoLocation london(QStringLiteral("London"), GeoPosition(-0.13, 51.5072), QStringLiteral("United Kingdom"),
                             QStringLiteral("Europe/London"));
    LocationSelect select(london);
    select.setExpanded(true);
    GeoPositionForm* form = select.positionForm();
    EXPECT_EQ(form->longitudeDirection()->currentText(), QStringLiteral("W"));
    // 0.13 degrees are 468 seconds, which is 7 minutes and 48 seconds. Since seconds are cut and
    // not rounded, a result a hair under 468 could show 47 here.
    EXPECT_EQ(texts(*form, false), (QStringList{"0", "7", "48"}));
    EXPECT_LT(select.location().position.longitude, 0);
    EXPECT_NEAR(select.location().position.longitude, -0.13, 1e-9);
    EXPECT_EQ(select.location().timezone, QStringLiteral("Europe/London"));

    const GeoLocation quito(QStringLiteral("Quito"), GeoPosition(-78.4678, -0.18), QStringLiteral("Ecuador"));
    select.setLocation(quito);
    EXPECT_EQ(form->latitudeDirection()->currentText(), QStringLiteral("S"));
    // 0.18 degrees is again a value below one degree, so the sign depends on the S.
    EXPECT_NEAR(select.location().position.latitude, -0.18, 1e-9);

    // 19° 0' 24.7" E: shown and passed on as 24 seconds.
    select.setLocation(GeoLocation(QStringLiteral("X"), GeoPosition(19.0 + 24.7 / 3600, 47.0)));
    EXPECT_EQ(texts(*form, false), (QStringList{"19", "0", "24"}));
    // The location returns the cut value, not the one it was given: 0.7 seconds are gone.
    EXPECT_DOUBLE_EQ(select.location().position.longitude, 19.0 + 24.0 / 3600);
}

TEST(LocationSelect, APlaceWithoutZoneTakesTheZoneAtItsCoordinatesAndTypingWithoutAChoiceKeepsTheCity)
{
    test::quietUi();
    test::useLanguage(QStringLiteral("en"));
    auto window = test::hostWindow();
    auto* select = new LocationSelect(GeoLocation(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5),
                                                  QStringLiteral("Hungary"), QStringLiteral("Europe/Budapest")),
                                      false, true, {}, window.get());
    select->show();
    QApplication::setActiveWindow(window.get());
    QSignalSpy changed(select, &LocationSelect::changed);
    EXPECT_EQ(select->moreButton()->text(), QStringLiteral("More"));
    EXPECT_FALSE(select->countryField()->isVisible());

    // With no zone in the place, Europe/London can come only from the coordinates; keeping the
    // former zone would leave Europe/Budapest.
    select->updatePlace(Place{-0.1275, 51.5072, QStringLiteral("London"), std::nullopt, std::nullopt});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(select->location().timezone, QStringLiteral("Europe/London"));
    EXPECT_EQ(select->location().country, QString()) << "a place without a country reads empty";

    select->updatePlace(Place{19.0, std::nullopt, QStringLiteral("Half"), {}, {}});
    EXPECT_EQ(changed.count(), 1) << "a place without both coordinates is never taken";

    QTest::mouseClick(select->moreButton(), Qt::LeftButton);
    EXPECT_TRUE(select->countryField()->isVisible());
    EXPECT_EQ(select->moreButton()->text(), QStringLiteral("Less"));
    // Typed text stays apart from the location until a place is chosen: typedText() follows the
    // keys while the city remains the one last taken.
    typeOver(select->placesField()->field()->lineEdit(), QStringLiteral("Paris"));
    EXPECT_EQ(select->location().city, QStringLiteral("London"));
    EXPECT_EQ(select->typedText(), QStringLiteral("Paris"));
    EXPECT_TRUE(select->placesField()->field()->lineEdit()->property("problem").toBool()) << "typed, not chosen";
    typeOver(select->countryField()->lineEdit(), QStringLiteral("Fr"));
    EXPECT_EQ(select->location().country, QStringLiteral("Fr")) << "every keystroke in the country counts";
}
