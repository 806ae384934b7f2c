/*
 * Builds the settings page with a row for the interface language and a row for the default place,
 * and lets the user edit that place in a dialog. A tap on the place row runs selectLocation, which
 * opens the dialog on the stored place. The dialog's OK button passes the edited place to a
 * callback, and the callback writes it into the settings through apply. The labels take their
 * texts from the settings while buildBody runs, so they show the place as it was at that moment.
 */
#include "ui/settings/general_settings_page.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "ui/widgets/controls/language_selector.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/places/location_select.h"
#include "wheel/themes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace orvelle {

namespace {

QLabel* rowTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(16);
    f.setWeight(QFont::Medium);
    label->setFont(f);
    return label;
}

// The place editor with Cancel and OK; OK hands the edited place over as it closes.
class DefaultLocationDialog : public AbstractDialog {
public:
    // The callback is moved into the OK button's handler and runs only when OK is pressed, so
    // whatever it captures must still be usable then or be checked first.
    DefaultLocationDialog(const GeoLocation& location, std::function<void(const GeoLocation&)> onOk)
    {
        setObjectName(QStringLiteral("defaultLocationDialog"));
        auto* scroll = new PlaceEditorScroll();
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
        m_editor = new LocationSelect(location, true, true);
        scroll->setWidget(m_editor);
        scroll->setMaximumSize(600, 400);
        scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setContent(scroll);
        addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), false);
        // A typed text names no place: the place taken last is not stored in its stead.
        QPushButton* ok = addButton(
            QStringLiteral("OK"),
            [this, onOk = std::move(onOk)] {
                // A false result leaves the dialog open and hands nothing over.
                if (!m_editor->refuseTyped())
                    return;
                // Copied out while the dialog is still open, so that the callback has a value of
                // its own and needs nothing from the editor after closeWith.
                const GeoLocation place = m_editor->location();
                closeWith(true);
                guarded(this, [&] { onOk(place); });
            },
            DialogButtonKind::raised);
        // An answer button, as Cancel beside it.
        ok->setAutoDefault(false);
        ok->setCursor(Qt::PointingHandCursor);
    }
    LocationSelect* editor() const { return m_editor; }

protected:
    AppDialogOptions dialogOptions() const override
    {
        // As wide as the window allows, the place editor at most 600 of it.
        AppDialogOptions o = AbstractDialog::dialogOptions();
        o.fillWidth = true;
        // The smaller width wins: a window 1000 wide gives 648, one 500 wide gives 500. The 600
        // repeats the maximum width set on the scroll area in the constructor, so the two have to
        // change together.
        o.maxSize = [](const QSize& window) { return QSize(std::min(window.width(), 600 + 48), window.height()); };
        return o;
    }

private:
    LocationSelect* m_editor;
};

} // namespace

// rebuild() is called here, after the base constructor has finished, because a virtual call made
// inside that constructor would not reach this class's buildBody.
GeneralSettingsPage::GeneralSettingsPage(QWidget* parent)
    : SettingsPageFrame(Tr{QStringLiteral("Általános"), QStringLiteral("General")}, false, parent)
{
    setObjectName(QStringLiteral("generalSettingsPage"));
    rebuild();
}

// Each call makes new widgets and points the members at them. The members are QPointers, so they
// turn null when their widget is deleted.
QWidget* GeneralSettingsPage::buildBody()
{
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    auto* content = new QWidget(scroll);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 8, 16, 16);
    list->setSpacing(4);

    auto* language = new QWidget(content);
    auto* languageRow = new QHBoxLayout(language);
    languageRow->setContentsMargins(0, 8, 0, 8);
    // The stretch of 1 gives the spare width to the title and keeps the selector at the right; the
    // place row does the same.
    languageRow->addWidget(rowTitle(Texts::pick(QStringLiteral("Nyelv"), QStringLiteral("Language")), language), 1);
    m_language = new LanguageSelector(language);
    languageRow->addWidget(m_language);
    list->addWidget(language);

    auto* row = new SettingsTapRow([this] { selectLocation(); }, content);
    m_locationRow = row;
    auto* placeRow = new QHBoxLayout(row);
    placeRow->setContentsMargins(0, 8, 0, 8);
    placeRow->addWidget(
        rowTitle(Texts::pick(QStringLiteral("Alapértelmezett hely"), QStringLiteral("Default location")), row), 1);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    const GeoLocation& place = App::settings().defaultLocation;
    m_place = new QLabel(place.toString(), row);
    m_place->setObjectName(QStringLiteral("defaultPlaceText"));
    // A QLabel guesses the format by default, so a place name that looks like markup would
    // otherwise be drawn as rich text.
    m_place->setTextFormat(Qt::PlainText);
    m_place->setAlignment(Qt::AlignRight);
    m_coordinates = new QLabel(place.position.toString(), row);
    m_coordinates->setObjectName(QStringLiteral("defaultPlaceCoordinates"));
    m_coordinates->setTextFormat(Qt::PlainText);
    m_coordinates->setAlignment(Qt::AlignRight);
    m_coordinates->setProperty("role", "hint");
    QFont small = m_coordinates->font();
    small.setPixelSize(11);
    m_coordinates->setFont(small);
    texts->addWidget(m_place);
    texts->addWidget(m_coordinates);
    placeRow->addLayout(texts);
    list->addWidget(row);
    list->addStretch();
    scroll->setWidget(content);
    return scroll;
}

AppDialog* GeneralSettingsPage::selectLocation()
{
    // The callback runs after this function has returned, so it checks through the QPointer that
    // the page still exists; if it is gone, the edit is dropped.
    QPointer<GeneralSettingsPage> self(this);
    auto* dialog = new DefaultLocationDialog(App::settings().defaultLocation, [self](const GeoLocation& edited) {
        if (!self)
            return;
        // Only the city, the country and the coordinates are taken: the zone follows the
        // coordinates, whatever zone the editor last showed.
        const GeoLocation place(edited.city, GeoPosition(edited.position.longitude, edited.position.latitude, 0),
                                edited.country);
        // The lambda refers to the local place, so apply has to run it before this callback
        // returns.
        self->apply([&](Settings& s) { s.defaultLocation = place; });
    });
    m_editor = dialog->editor();
    return dialog->show(this);
}

} // namespace orvelle
