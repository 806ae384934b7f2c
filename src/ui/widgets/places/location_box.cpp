/*
 * Shows a place and its coordinates in two ways: a framed box with a heading, which is handed its
 * place, and a plain pair of lines that follows the chart controller's current result. The labels
 * hold finished text in the language of the moment, so both widgets write it again from its source
 * when the place or result changes and when the language does. The framed box also paints its own
 * background, band by band.
 */
#include "ui/widgets/places/location_box.h"

#include "core/text/texts.h"
#include "wheel/astrogram_controller.h"
#include "wheel/themes.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace orvelle {

namespace {

// Font and palette are changed as copies and set back, so the label keeps its other font traits
// and colours.
void useHint(QLabel* label, double pointSize)
{
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeData::current().hintColor);
    label->setPalette(palette);
}

} // namespace

LocationBox::LocationBox(const GeoLocation& place, QWidget* parent) : QFrame(parent), m_location(place)
{
    m_title = new ElidedLabel(QString(), this);
    QFont font = m_title->font();
    font.setPointSizeF(8.25); // 11 logical pixels
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, ThemeData::current().primaryColor);
    m_title->setPalette(palette);
    m_place = new ElidedLabel(QString(), this);
    m_position = new ElidedLabel(QString(), this);
    useHint(m_position, 8.25);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    layout->addWidget(m_title);
    layout->addWidget(m_place);
    layout->addWidget(m_position);
    // The labels are made empty; this fills them and needs all three to exist.
    retranslate();
}

void LocationBox::setPlace(const GeoLocation& place)
{
    m_location = place;
    retranslate();
}

void LocationBox::retranslate()
{
    m_title->setFullText(Tr{QStringLiteral("Tartózkodási hely"), QStringLiteral("Place")}.text().toUpper());
    m_place->setFullText(m_location.toString());
    m_position->setFullText(m_location.position.toString()); // the hemisphere letters are words too
}

void LocationBox::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Makes, styles and measures a box that is never shown and goes away on return, so that first-time
// work such as loading fonts is done before a real box needs it. Being a widget, it must be made
// on the GUI thread.
void LocationBox::prepare()
{
    // With a zone name: one found from the coordinate would read the zone asset here.
    LocationBox box(GeoLocation(QStringLiteral("A"), GeoPosition(0, 0), QString(), QStringLiteral("UTC")));
    // The style is applied first, so that the measuring below uses the final fonts.
    box.ensurePolished();
    box.sizeHint();
}

QString LocationBox::titleText() const { return m_title->fullText(); }
QString LocationBox::placeText() const { return m_place->fullText(); }
QString LocationBox::positionText() const { return m_position->fullText(); }

void LocationBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeData::current().dividerColor, 1));
    painter.setBrush(ThemeData::current().cardColor);
    // Moved in by half a pixel, so that the one-pixel outline covers whole pixels instead of
    // straddling two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Drawn in bands, for the reason fillInBands gives (band_fill.h); a row through a corner gives
    // a dozen spans, a plain row a few, so a band is the corners' rows or 30 plain rows.
    constexpr int corner = 6;
    constexpr int plain = 30;
    for (int top = 0; top < height();) {
        // A height of 70 gives bands of 6, 30, 28 and 6 rows. A plain band stops where the bottom
        // corners begin and has at least one row, so the loop always moves on. In a box lower than
        // 12 the last band runs past the bottom edge, where nothing is drawn.
        const int rows = top < corner || height() - top <= corner ? corner : std::min(plain, height() - corner - top);
        painter.setClipRect(QRect(0, top, width(), rows));
        // The whole shape is drawn each time and the clip lets one band through. The bands do not
        // overlap, so the smoothed edges are not blended twice.
        painter.drawRoundedRect(box, 5, 5);
        top += rows;
    }
}

HoroscopeLocation::HoroscopeLocation(QWidget* parent) : QWidget(parent)
{
    m_place = new ElidedLabel(QString(), this);
    QFont font = m_place->font();
    font.setPointSizeF(10.5); // 14 logical pixels, medium
    font.setWeight(QFont::Medium);
    m_place->setFont(font);
    m_position = new ElidedLabel(QString(), this);
    useHint(m_position, 8.25);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This stretch and the one at the end keep the two lines centred vertically.
    layout->addStretch();
    layout->addWidget(m_place);
    layout->addWidget(m_position);
    layout->addStretch();
    connect(&AstrogramController::instance(), &AstrogramController::changed, this, &HoroscopeLocation::refresh);
    // A result may already be there, and changed would not come for it.
    refresh();
}

HoroscopeLocation::~HoroscopeLocation() = default;

void HoroscopeLocation::refresh()
{
    // Without a result both lines are emptied, so no earlier place stays on view.
    const std::optional<CalculationResult> result = AstrogramController::instance().currentResult();
    m_place->setFullText(result ? result->location.toString() : QString());
    m_position->setFullText(result ? result->location.position.toString() : QString());
}

void HoroscopeLocation::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

QString HoroscopeLocation::placeText() const { return m_place->fullText(); }
QString HoroscopeLocation::positionText() const { return m_position->fullText(); }

} // namespace orvelle
