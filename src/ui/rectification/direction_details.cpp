/*
 * Shows one life event out of a list: its settings, the solar house and analogies of its
 * correction result, and a grid with a column for each direction. Choosing in the dropdown,
 * rebuild() and a language switch all lead to fill(), which discards the body's content and builds
 * it again from the event list and the shown index. While building, fill() records the displayed
 * texts and the grid, which the query methods then read. Widgets obtained from those methods
 * therefore last only until the next fill().
 */
#include "ui/rectification/direction_details.h"

#include "calc/primary_correction.h"
#include "ui/frames/life_events_dropdown.h"
#include "ui/rectification/correction_support.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/glyphs/correction_marks.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/headline.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvelle {

using namespace correction_ui;

namespace {

constexpr int kColumnWidth = 95;

QLabel* plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Matching types without a colour of their own, NONE among them, take the fallback, so callers
// pass the normal text colour.
QColor verdictColour(PrimaryDirectionMatchingType type, const QColor& fallback)
{
    switch (type) {
    case PrimaryDirectionMatchingType::VALID:
        return CorrectionMarks::valid;
    case PrimaryDirectionMatchingType::WITH_CONJUNCTION:
        return CorrectionMarks::withConjunction;
    case PrimaryDirectionMatchingType::ONLY_DETERMINER:
        return CorrectionMarks::onlyDeterminer;
    default:
        return fallback;
    }
}

} // namespace

Details::Details(QList<LifeEventPtr> lifeEvents, int selectedIndex, QWidget* parent)
    : QWidget(parent), m_lifeEvents(std::move(lifeEvents)), m_hostIndex(selectedIndex)
{
    setObjectName(QStringLiteral("correctionDetails"));
    // The upper bound is raised to 0 for an empty list, since std::clamp needs a low bound no
    // greater than the high one. With three events, -1 becomes 0 and 5 becomes 2; with none the
    // index is 0 and fill() catches it by the list's size.
    m_lifeEventIndex = std::clamp(selectedIndex, 0, std::max(0, int(m_lifeEvents.size()) - 1));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_chooser = new LifeEventsDropdown(m_lifeEvents, m_lifeEventIndex, [this](const LifeEventPtr&, int index) {
        guarded(this, [&] {
            m_lifeEventIndex = index;
            fill();
        });
    });
    // The dropdown is given no parent when it is made; adding it to this widget's layout makes it
    // a child of this widget.
    column->addWidget(m_chooser);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    m_body = new QWidget(scroll);
    scroll->setWidget(m_body);
    // fill() takes the body's layout without testing for null, so one has to be installed before
    // the first call.
    new QVBoxLayout(m_body);
    fill();
}

void Details::rebuild(QList<LifeEventPtr> lifeEvents, int selectedIndex)
{
    // A choice made in the dropdown survives while the host repeats the same index and list. With
    // host index 1 and event 3 chosen, a call with 1 and the same list stays on 3, and a call with
    // 2 moves to 2. The lists are compared by pointer, so an event edited in place counts as
    // unchanged. The comparison has to precede the two assignments below.
    if (selectedIndex != m_hostIndex || lifeEvents != m_lifeEvents)
        m_lifeEventIndex = std::min(selectedIndex, int(lifeEvents.size()) - 1);
    m_hostIndex = selectedIndex;
    m_lifeEvents = std::move(lifeEvents);
    // This also catches the -1 that the step above yields for an empty list or a negative host
    // index.
    m_lifeEventIndex = std::clamp(m_lifeEventIndex, 0, std::max(0, int(m_lifeEvents.size()) - 1));
    m_chooser->rebuild(m_lifeEvents, m_lifeEventIndex);
    fill();
}

void Details::changeEvent(QEvent* event)
{
    // The labels are composed in fill(), so a new language needs a full rebuild. The keys of
    // m_values are those labels and change language too.
    if (event->type() == QEvent::LanguageChange && m_body)
        guarded(this, [this] { fill(); });
    QWidget::changeEvent(event);
}

// The key is the label as displayed, colon included, such as "Priority:" in English; rows of the
// solar table carry the prefix "Solar ", as in "Solar House:". An unknown label gives an empty
// string.
QString Details::valueOf(const QString& label) const
{
    return m_values.value(label);
}

int Details::gridColumns() const
{
    return m_grid ? m_grid->columnCount() : 0;
}

// The heading row counts too, so this is one more than the longest aspect list, or 0 while no grid
// is shown.
int Details::gridRows() const
{
    return m_grid ? m_grid->rowCount() : 0;
}

QWidget* Details::gridCell(int row, int column) const
{
    if (!m_grid)
        return nullptr;
    QLayoutItem* item = m_grid->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

QStringList Details::cellTexts(int row, int column) const
{
    QStringList texts;
    if (QWidget* w = gridCell(row, column))
        for (const QLabel* label : w->findChildren<QLabel*>()) {
            // Glyph lines are tested for first, so that their plain text is reported rather than
            // what text() holds.
            if (const auto* glyphs = qobject_cast<const GlyphLine*>(label))
                texts << glyphs->plainText();
            else
                texts << label->text();
        }
    return texts;
}

void Details::fill()
{
    // The body is made anew: a scroll area keeps its widget, so the content is replaced inside.
    QLayout* old = m_body->layout();
    // takeAt() hands over the layout item, which is deleted at once, while its widget waits for
    // the event loop. Until then the old widgets are still children of the body, and a search by
    // object name right after fill() can find them.
    while (QLayoutItem* item = old->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The old grid goes away with its host, and the early returns below make no new one. The query
    // methods rely on null here to answer "no grid".
    m_grid = nullptr;
    m_noDirections = nullptr;
    m_values.clear();
    auto* column = static_cast<QVBoxLayout*>(old);
    column->setContentsMargins(8, 4, 8, 24);
    column->setSpacing(0);
    // An empty list, an index past the end and a null entry all leave a blank body.
    if (m_lifeEvents.isEmpty() || m_lifeEventIndex >= m_lifeEvents.size() || !m_lifeEvents[m_lifeEventIndex]) {
        column->addStretch(1);
        return;
    }
    const LifeEventPtr event = m_lifeEvents[m_lifeEventIndex];
    const std::shared_ptr<PrimaryCorrectionResult> result = event->primaryCorrection;
    const QColor text = textColor(this);

    // The card of the event's settings and solar return.
    auto* card = new QFrame(m_body);
    card->setProperty("role", "card");
    card->setObjectName(QStringLiteral("detailsCard"));
    auto* cc = new QVBoxLayout(card);
    cc->setContentsMargins(12, 8, 12, 10);
    cc->setSpacing(6);
    auto* head = new QHBoxLayout();
    head->addWidget(caption(t("Beállítások", "Settings"), card), 1);
    auto* edit = new QToolButton(card);
    edit->setObjectName(QStringLiteral("editLifeEventButton"));
    edit->setAutoRaise(true);
    edit->setText(QStringLiteral("✎"));
    edit->setFixedSize(20, 20);
    edit->setToolTip(t("Életesemény szerkesztése", "Edit life event"));
    // The handler holds its own pointer to the event, so the button opens the event it was built
    // for even if the list is replaced. Without a navigator the click does nothing.
    connect(edit, &QToolButton::clicked, this, [this, event] {
        guarded(this, [&] {
            if (Navigator* nav = Navigator::of(this)) {
                RouteArguments arguments;
                arguments[QStringLiteral("initialValue")] = event;
                nav->pushNamed(QStringLiteral("/lifeevents"), arguments);
            }
        });
    });
    head->addWidget(edit);
    cc->addLayout(head);
    // Lays out label and value pairs in the card and records each value's text under prefix plus
    // label. Values that are neither a glyph line nor a label are shown but not recorded.
    auto table = [&](const QString& keyPrefix, const QList<std::pair<QString, QWidget*>>& rows) {
        auto* grid = new QGridLayout();
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(4);
        int r = 0;
        for (const auto& [label, value] : rows) {
            grid->addWidget(plain(label, card), r, 0);
            grid->addWidget(value, r, 1);
            if (const auto* glyphs = qobject_cast<GlyphLine*>(value))
                m_values.insert(keyPrefix + label, glyphs->plainText());
            else if (const auto* l = qobject_cast<QLabel*>(value))
                m_values.insert(keyPrefix + label, l->text());
            ++r;
        }
        grid->setColumnStretch(1, 1);
        cc->addLayout(grid);
    };
    QString determines;
    for (const Planet& p : event->determines)
        determines += AstroSign::displayGlyph(p.value());
    auto* determining = new GlyphLine(card);
    if (determines.isEmpty())
        determining->setRuns({GlyphRun{QStringLiteral("-")}});
    else
        determining->setRuns({GlyphRun{determines, true}}, 14, std::nullopt, 5);
    const QString analogies = event->analogies.isEmpty() ? QStringLiteral("-") : houseList(event->analogies);
    // The number is formatted in the language of the texts, not of the system; a priority of 2
    // reads "2. priority" in English.
    table(QString(), {{t("Analógiák:", "Analogies:"), plain(analogies, card)},
           {t("Determináló:", "Determining:"), determining},
           {t("Fényszög-közeledés:", "Aspect direction:"), plain(event->aspectDirection.toString(), card)},
           {t("Prioritás:", "Priority:"),
            plain(QLocale(Texts::pick(QStringLiteral("hu"), QStringLiteral("en"))).toString(event->priority) +
                      t(". körös", ". priority"),
                  card)}});
    cc->addWidget(divider(card));
    cc->addWidget(caption(QStringLiteral("Solar"), card));
    QWidget* solarAnalogies = new QWidget(card);
    auto* sa = new QHBoxLayout(solarAnalogies);
    sa->setContentsMargins(0, 0, 0, 0);
    sa->setSpacing(4);
    // Secondary analogies are gathered apart and shown after a vertical bar, each group keeping
    // its order: primary Sun, secondary Mars, primary Moon gives Sun, Moon, bar, Mars. Without a
    // result both strings stay empty and no bar is drawn.
    QString first, chained;
    if (result)
        for (const PlanetAnalogy& a : result->analogies)
            (a.isSecondary ? chained : first) += AstroSign::displayGlyph(a.planet.value());
    auto* firstLine = new GlyphLine(solarAnalogies);
    firstLine->setRuns({GlyphRun{first, true}}, 14, std::nullopt, 2);
    sa->addWidget(firstLine);
    if (!chained.isEmpty()) {
        auto* bar = new QFrame(solarAnalogies);
        bar->setProperty("role", "vdivider");
        bar->setFrameShape(QFrame::VLine);
        bar->setFixedSize(1, 16);
        sa->addWidget(bar);
        auto* chainLine = new GlyphLine(solarAnalogies);
        chainLine->setRuns({GlyphRun{chained, true}}, 14, std::nullopt, 2);
        sa->addWidget(chainLine);
    }
    sa->addStretch(1);
    auto* solarValue = plain(result ? houseLabel(result->revolution.house) : QStringLiteral("-"), card);
    table(QStringLiteral("Solar "), {{t("Ház:", "House:"), solarValue}, {t("Analógiák:", "Analogies:"), solarAnalogies}});
    // The analogies value is a container widget, so table() records nothing for it. The text is
    // stored here under a fixed key that does not follow the language, with "|" in place of the
    // bar.
    m_values.insert(QStringLiteral("Solar analogies"), chained.isEmpty() ? first : first + QLatin1Char('|') + chained);
    column->addWidget(card);

    column->addWidget(new Headline(t("Direkciók", "Directions"), HeadlineLevel::h2, std::nullopt, QMargins(0, 15, 0, 15),
                                   std::nullopt, m_body));

    // An event without a result and a result without directions get the same message, and m_grid
    // stays null.
    if (!result || result->details.isEmpty()) {
        m_noDirections = plain(t("Nem találhatóak direkciók.", "No directions found."), m_body);
        m_noDirections->setObjectName(QStringLiteral("noDirections"));
        setTextColor(m_noDirections, hintColor());
        QFont light = m_noDirections->font();
        light.setWeight(QFont::Light);
        m_noDirections->setFont(light);
        column->addWidget(m_noDirections);
        column->addStretch(1);
        return;
    }

    // The grid: one column per directed planet, its aspects under it.
    auto* sideways = new QScrollArea(m_body);
    sideways->setFrameShape(QFrame::NoFrame);
    sideways->setWidgetResizable(true);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* gridHost = new QWidget(sideways);
    gridHost->setObjectName(QStringLiteral("directionsGrid"));
    // This translucent background shows through the one-pixel gaps between the cells and so draws
    // the grid lines; the cells paint over the rest.
    gridHost->setStyleSheet(QStringLiteral("#directionsGrid { background: rgba(0,0,0,31); }"));
    m_grid = new QGridLayout(gridHost);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(1); // the inner lines show through
    const QList<PrimaryCorrectionDirectionDetail>& details = result->details;
    // The longest aspect list sets the number of rows. Lists of 2, 0 and 3 aspects give three rows
    // under the heading, and shorter columns are filled up with empty cells so that the line
    // background does not show there.
    int depth = 0;
    for (const auto& d : details)
        depth = std::max(depth, int(d.aspects.size()));
    const QColor base = ThemeData::current().cardColor;
    QColor tint = primaryColor();
    tint.setAlpha(24);
    // The tint is mixed into the card colour by hand because cellBox() writes the colour as
    // name(), which carries no alpha. At alpha 24 of 255, a base channel of 255 and a primary
    // channel of 0 give 231.
    const QColor headBackground = QColor::fromRgbF(
        base.redF() * (1 - tint.alphaF()) + tint.redF() * tint.alphaF(),
        base.greenF() * (1 - tint.alphaF()) + tint.greenF() * tint.alphaF(),
        base.blueF() * (1 - tint.alphaF()) + tint.blueF() * tint.alphaF());
    auto cellBox = [&](const QColor& background) {
        auto* cell = new QFrame(gridHost);
        cell->setObjectName(QStringLiteral("gridCell"));
        // The selector names the cell, so the labels inside it do not take on the rule.
        cell->setStyleSheet(QStringLiteral("QFrame#gridCell { background: %1; }").arg(background.name()));
        auto* l = new QVBoxLayout(cell);
        l->setContentsMargins(6, 6, 6, 6);
        l->setSpacing(1);
        l->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        return cell;
    };
    const QFont houseFont = pixelFont(font(), 12, QFont::Medium);
    for (int c = 0; c < details.size(); ++c) {
        const PrimaryCorrectionDirectionDetail& d = details[c];
        const PrimaryDirectionMatchingType own = d.ownMatchingType;
        QFrame* head = cellBox(headBackground);
        const QColor lineColour = verdictColour(own, text);
        // With a verdict the whole heading takes one colour. Without one, the aspect glyph alone
        // takes its colour from the settings, or the text colour when tables are not coloured.
        const QColor aspectC = own == PrimaryDirectionMatchingType::NONE ? aspectColour(d.aspect).value_or(text) : lineColour;
        auto* title = new GlyphLine(head);
        title->setRuns({GlyphRun{d.prefix + QStringLiteral("  "), true, lineColour},
                        GlyphRun{d.aspect.value(), true, aspectC},
                        GlyphRun{QStringLiteral("  ") + AstroSign::displayGlyph(d.planet.value()), true, lineColour}},
                       13);
        if (own == PrimaryDirectionMatchingType::WITH_CONJUNCTION)
            head->setToolTip(t("A solar kapcsolat ellenőrzést igényel.", "Solar connection requires inspection."));
        head->layout()->addWidget(title);
        auto* houses = plain(houseList(d.houses), head);
        houses->setFont(houseFont);
        setTextColor(houses, primaryColor());
        head->layout()->addWidget(houses);
        head->setMinimumWidth(kColumnWidth);
        m_grid->addWidget(head, 0, c);

        for (int k = 0; k < depth; ++k) {
            QFrame* cell = cellBox(base);
            if (k < d.aspects.size()) {
                const PrimaryCorrectionAspect& a = d.aspects[k];
                // Setting a style sheet replaces the one from cellBox(), so the background is
                // repeated next to the stripe.
                if (a.isWeakReference)
                    cell->setStyleSheet(QStringLiteral("QFrame#gridCell { background: %1; border-left: 3px solid %2; }")
                                            .arg(base.name(), primaryColor().name()));
                if (a.matchingType == PrimaryDirectionMatchingType::WITH_CONJUNCTION)
                    cell->setToolTip(t("A solar kapcsolat ellenőrzést igényel.", "Solar connection requires inspection."));
                // Only these two verdicts colour an aspect cell. ONLY_DETERMINER has a colour in
                // verdictColour() and shows it in the heading, but here it keeps the normal text
                // colour.
                const bool marked = a.matchingType == PrimaryDirectionMatchingType::VALID ||
                                    a.matchingType == PrimaryDirectionMatchingType::WITH_CONJUNCTION;
                const QColor lc = marked ? verdictColour(a.matchingType, text) : text;
                const QColor ac = marked ? lc : aspectColour(a.aspectType).value_or(text);
                // The glyphs are picked by position: 0 and 6 go through displayGlyph(), 3 is drawn
                // in the aspect colour and 7 is the small trailing mark. Padding to eight
                // characters makes each position exist, so a seven-character text gets a blank
                // mark.
                const QString s = a.aspect.leftJustified(8, QLatin1Char(' '));
                QList<GlyphRun> runs;
                if (a.isWeakReference)
                    runs << GlyphRun{AstroSign::displayGlyph(a.planet.value()), true, lc};
                runs << GlyphRun{AstroSign::displayGlyph(s.mid(0, 1)), true, lc}
                     << GlyphRun{QStringLiteral(" "), true, lc} << GlyphRun{s.mid(3, 1), true, ac}
                     << GlyphRun{QStringLiteral(" "), true, lc}
                     << GlyphRun{AstroSign::displayGlyph(s.mid(6, 1)), true, lc}
                     << GlyphRun{s.mid(7, 1), true, lc, 7.5};
                auto* line = new GlyphLine(cell);
                line->setRuns(runs, 13);
                cell->layout()->addWidget(line);
                const QFont lightFont = pixelFont(font(), 12, QFont::Light);
                auto* direction = plain(a.aspectDirection.toString().toLower(), cell);
                direction->setFont(lightFont);
                cell->layout()->addWidget(direction);
                auto* upper = plain(a.isUpper ? t("felső", "upper") : t("alsó", "lower"), cell);
                upper->setFont(lightFont);
                cell->layout()->addWidget(upper);
                auto* analog = plain(houseList(a.analogies), cell);
                analog->setFont(houseFont);
                setTextColor(analog, primaryColor());
                cell->layout()->addWidget(analog);
            }
            m_grid->addWidget(cell, k + 1, c);
        }
    }
    // The 16 pixels are the body's left and right margins. In a width of 800, three columns need
    // 285 and the grid spreads over 784, while twelve need 1140 and scroll sideways.
    gridHost->setMinimumWidth(std::max(width() - 16, kColumnWidth * int(details.size())));
    sideways->setWidget(gridHost);
    // The height is taken after the cells are in place, because the size hint depends on them. A
    // hint of 300 gives 320, and one of 700 is held at 600.
    sideways->setMinimumHeight(std::min(600, gridHost->sizeHint().height() + 20));
    column->addWidget(sideways);
    column->addStretch(1);
}

} // namespace orvelle
