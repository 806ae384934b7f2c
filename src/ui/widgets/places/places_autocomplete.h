#pragma once
// The settlement search field: the beginning of a name, suggestions from the local gazetteer
// (the default) or the Places web service, and at its end the add-settlement button, the
// use-my-location button and the search-service menu. A choice reaches the host as a Place
// with both coordinates; a place without them is never handed over. The field gives a place
// only while it shows it: a text typed over it and not chosen names none.
#include "core/place.h"
#include "online/http_reply.h"
#include "ui/widgets/controls/autocomplete_field.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <memory>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

namespace orvelle {

class Geolocation;
class PlaceApiProvider;
class WorkerThread;
struct WorkerMessage;

// A round progress mark while a request runs; it turns only while shown.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int size, QWidget* parent = nullptr, qreal stroke = 2);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal m_stroke;
    int m_angle = 0;
    int m_timer = 0;
};

// Reads the device's position after asking for the permission, through the given service (none:
// the program's). Without a position source it stays a disabled button that says so.
class GetLocationButton : public QWidget {
    Q_OBJECT
public:
    static inline const QString deniedMessage = QStringLiteral("Location permissions are denied");
    static inline const QString deniedForeverMessage =
        QStringLiteral("Location permissions are permanently denied, we cannot request permissions.");
    static inline const QString unreadableMessage = QStringLiteral("The current position could not be read.");

    explicit GetLocationButton(Geolocation* geolocation = nullptr, QWidget* parent = nullptr);

    bool isAvailable() const { return m_available; }
    bool isBusy() const { return m_busy; }
    QToolButton* button() const { return m_button; }
    void setButtonEnabled(bool enabled);

    // Asks for the permission as the press does; answers true when the position may be read.
    void handleLocationPermission(std::function<void(bool)> answer);
    void press();

signals:
    void positionFound(double latitude, double longitude);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void colourIcon();
    void refresh();
    void notice(const QString& text);
    Geolocation& geolocation() const;

    QPointer<Geolocation> m_geolocation;
    QToolButton* m_button = nullptr;
    BusySpinner* m_spinner;
    bool m_available = false;
    bool m_asked = false;
    bool m_busy = false;
    bool m_enabled = true;
};

class PlacesAutocomplete : public QWidget {
    Q_OBJECT
public:
    // The location button reads the position through the given service (none: the program's);
    // the web requests' bounds run on the given timers (none: Qt's).
    explicit PlacesAutocomplete(const QString& language = QStringLiteral("hu_HU"), QWidget* parent = nullptr,
                                Geolocation* geolocation = nullptr, ReplyTimers requestTimers = {});
    ~PlacesAutocomplete() override;

    // Disables the field, the location button and the service menu; adding stays possible.
    void setFieldEnabled(bool enabled);
    AutocompleteField* field() const { return m_field; }
    QString text() const { return m_field->text(); }
    // The host's text: it opens no suggestions.
    void setText(const QString& text) { m_field->setText(text); }

    // The place the field shows: the one chosen last or given by the host, while the text is
    // still what it showed then. None while a text is typed over it and not chosen, or the
    // text is erased: no host takes a place the field does not show.
    std::optional<Place> place() const;
    // The host's place, its name written into the field (no suggestions open); none: the
    // field holds no place until one is chosen.
    void setPlace(const std::optional<Place>& place);
    // The text while the field does not show its place (typed or erased since); null while it does.
    QString typedText() const;
    // The field shows a place without a name (coordinates alone, as an imported chart may have
    // them): a text typed there names that place, which place() gives under it, until a
    // suggestion is chosen. A line under the field says so.
    bool namesPlace() const;
    // Writes a text typed earlier over the place; a null text writes back what showed the place.
    void setTypedText(const QString& text);
    // Why place() gives none, in the words said under the field; null while it gives one.
    QString unchosenReason() const;
    // For a host's OK: true while the field shows its place; otherwise says unchosenReason()
    // under the field, gives the field the keys and returns false.
    bool refuseUnchosen();
    QLabel* unchosenNote() const { return m_unchosenNote; }
    // The host gives the place the text names as it stands (a name beside coordinates the user
    // typed by hand): the field shows that place until its text changes.
    void takeTypedText(const Place& place);

    bool usesWebService() const { return m_web; }
    void setWebService(bool web);
    QToolButton* addButton() const { return m_add; }
    QToolButton* serviceButton() const { return m_service; }
    GetLocationButton* locationButton() const { return m_location; }
    // The line under the field that tells why the web service gave nothing; hidden while there
    // is nothing to tell.
    QLabel* failureLine() const { return m_failure; }
    // The line under the field that says a search found no settlement, or what a typed text names;
    // hidden while there is neither.
    QLabel* hintLine() const { return m_hint; }

    // The gazetteer row of the id as a place; none when there is no such row.
    static std::optional<Place> getPlace(const QString& placeId);
    // Makes, once and while the window is idle, what every place field first reads: its icons,
    // its buttons' looks and its network access.
    static void prepare();
    // Opens the new-settlement dialog.
    void addNewCity();
    // The device's position: the gazetteer settlement within 25 miles, else the angles.
    void takePosition(double latitude, double longitude);

signals:
    void placeSelected(const Place& place);
    // The text became, stopped being, or changed as, a text that does not show the place.
    void typedTextChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void colourIcons();
    void suggest(const QString& text, OptionsReply reply);
    void onSearchMessage(const WorkerMessage& message);
    void choose(const Json& option);
    // shown: the text that showed the choice; the field shows the place while it holds that text.
    void take(const Place& place, const QString& shown);
    void markTyped();
    void showUnchosenNote(bool shown);
    void paintServiceIcon();
    // Ends the web request under way, whose answer no text in the field waits for any more.
    void dropWebRequest();
    void tellFailure(const QString& reason);
    // An answer of the search for the text: one without a settlement is said on the hint line,
    // where it covers nothing, instead of in a list over what lies below the field.
    void answer(const QString& text, const Options& options, const OptionsReply& reply);
    void showHint();
    // The search found no settlement for the text, or for a beginning of it.
    bool matchesNothing() const;
    // Asks the scroll area around the field for its size again, so a dialog follows a new line.
    void fitHost();

    QString m_language;
    QNetworkAccessManager* m_network;
    std::unique_ptr<PlaceApiProvider> m_api;
    AutocompleteField* m_field = nullptr;
    QToolButton* m_add;
    GetLocationButton* m_location;
    QToolButton* m_service;
    bool m_web = false;
    bool m_enabled = true;
    // The gazetteer searches run here, made at the first; the newest request alone is answered.
    WorkerThread* m_search = nullptr;
    qint64 m_request = 0;
    OptionsReply m_reply;
    // The web search under way: a keystroke ends it, so that only the last text's runs.
    QPointer<QNetworkReply> m_webRequest;
    QLabel* m_failure;
    // The place taken last and the text that showed it.
    std::optional<Place> m_place;
    QString m_placeText;
    QLabel* m_unchosenNote;
    QLabel* m_hint;
    // The text the last search found no settlement for; null when it found some.
    QString m_noMatch;
};

} // namespace orvelle
