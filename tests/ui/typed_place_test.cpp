// The dialogs that take a place through the place editor alone: a settlement typed but not
// chosen is refused at OK with its reason under the field, and the place taken before is not
// handed over in its stead.
#include "ui_support.h"
#include "ui_test_support.h"

#include "chart_places.h"
#include "core/db.h"
#include "ui/settings/general_settings_page.h"
#include "ui/widgets/controls/autocomplete_field.h"
#include "ui/widgets/input/enter_key_guard.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/places/location_select.h"
#include "ui/widgets/places/place_of_stay_dialog.h"
#include "ui/widgets/places/places_autocomplete.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>
#include <gtest/gtest.h>

using namespace orvelle;

namespace {

void keyAtFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
    test::settle();
}

class TypedPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::quietUi();
        DB::initPath();
        EnterKeyGuard::install();
        m_host.resize(1000, 800);
        ASSERT_TRUE(test::showActive(m_host));
    }
    void TearDown() override
    {
        for (AppDialog* d : m_host.findChildren<AppDialog*>())
            d->closeWith({});
        test::settle();
        test::useLanguage(QStringLiteral("en"));
    }

    QWidget m_host;
};

} // namespace

// Typed "Szeged" is refused by a click on OK and by Enter on it, the keys going back to the
// field; the text put back to the place taken clears the reason, and Szeged chosen from the
// suggestions is what OK takes.
TEST_F(TypedPlace, ATypedSettlementIsRefusedAtOkUntilItIsChosen)
{
    struct Case {
        const char* name;
        const char* language;
        // Opens the dialog from Budapest and gives its editor.
        std::function<LocationSelect*(QWidget* host)> open;
        // The city the dialog's caller holds now.
        std::function<QString()> taken;
        QString refusal;
    };
    const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.0402, 47.4979), QStringLiteral("Magyarország"),
                               QStringLiteral("Europe/Budapest"));
    std::optional<GeoLocation> stay;
    QPointer<GeneralSettingsPage> general;
    const Case cases[] = {
        {"place of stay", "en",
         [&](QWidget* host) -> LocationSelect* {
             PlaceOfStayDialog::select(host, budapest, [&](const GeoLocation& place) { stay = place; });
             test::settle();
             auto* dialog = test::openContent<PlaceOfStayDialog>(host);
             return dialog ? dialog->editor() : nullptr;
         },
         [&] { return stay ? stay->city : budapest.city; },
         QStringLiteral("The place \"Szeged\" is typed, not chosen; choose it from the suggestions.")},
        {"default place", "hu",
         [&](QWidget* host) -> LocationSelect* {
             App::settings().defaultLocation = budapest;
             general = new GeneralSettingsPage(host);
             general->resize(host->size());
             general->show();
             general->selectLocation();
             test::settle();
             return general->locationEditor();
         },
         [] { return App::settings().defaultLocation.city; },
         QStringLiteral("A(z) „Szeged” hely beírva, de nincs kiválasztva; válassza ki a javaslatok közül.")},
    };
    test::TwoSettlements gazetteer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::useLanguage(QString::fromLatin1(c.language));
        LocationSelect* editor = c.open(&m_host);
        ASSERT_NE(editor, nullptr);
        auto* dialog = test::openContent<AbstractDialog>(&m_host);
        ASSERT_NE(dialog, nullptr);
        QPushButton* ok = dialog->button(QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        PlacesAutocomplete* places = editor->placesField();
        QLineEdit* line = places->field()->lineEdit();
        ASSERT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == line; }));

        keyAtFocus(Qt::Key_A, Qt::ControlModifier);
        test::typeText(line, QStringLiteral("Szeged"));
        test::settle();
        ASSERT_TRUE(test::waitFor([&] { return places->field()->optionsVisible(); }, 5000)) << "the suggestion shows";
        EXPECT_TRUE(line->property("problem").toBool());

        QTest::mouseClick(ok, Qt::LeftButton);
        test::settle();
        EXPECT_EQ(test::openContent<AbstractDialog>(&m_host), dialog) << "OK holds";
        EXPECT_FALSE(editor->typedNote()->isHidden());
        EXPECT_EQ(editor->typedNote()->text(), c.refusal);
        EXPECT_EQ(editor->typedNote()->visibleRegion().boundingRect(), editor->typedNote()->rect())
            << "the dialog grows to show the reason whole";
        EXPECT_EQ(QApplication::focusWidget(), line) << "the keys go to the place";
        EXPECT_EQ(c.taken(), budapest.city) << "nothing is taken";

        ok->setFocus(Qt::TabFocusReason);
        keyAtFocus(Qt::Key_Return);
        EXPECT_EQ(test::openContent<AbstractDialog>(&m_host), dialog) << "Enter on OK holds too";
        EXPECT_EQ(QApplication::focusWidget(), line);
        EXPECT_EQ(c.taken(), budapest.city);

        // Back to the place taken, nothing is refused any more.
        line->selectAll();
        test::typeText(line, QStringLiteral("Budapest"));
        test::settle();
        EXPECT_TRUE(editor->typedNote()->isHidden());
        EXPECT_FALSE(line->property("problem").toBool());

        line->selectAll();
        test::typeText(line, QStringLiteral("Szeg"));
        ASSERT_TRUE(test::waitFor(
            [&] {
                const Options& o = places->field()->options();
                return places->field()->optionsVisible() && o.size() == 1
                       && o.first().dump().find("Szeged") != std::string::npos;
            },
            5000));
        keyAtFocus(Qt::Key_Down);
        keyAtFocus(Qt::Key_Return);
        ASSERT_EQ(line->text(), QStringLiteral("Szeged"));
        EXPECT_FALSE(line->property("problem").toBool());
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return test::openDialog(&m_host) == nullptr; }, 5000)) << "OK takes the choice";
        EXPECT_TRUE(test::waitFor([&] { return c.taken() == QStringLiteral("Szeged"); }, 5000)) << c.taken().toStdString();
        delete general;
    }
}
