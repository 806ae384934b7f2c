/*
 * Lets the user pick two different charts for a synastry, either to make a new pair or to change
 * an existing one. The constructor gathers the candidates, and both choices are kept as indexes
 * into that list, with -1 for none. Each pick updates one index and calls rebuild(), which refills
 * both boxes and renews the reason that holds the confirm button back. confirmChoice() then turns
 * the indexes into charts.
 */
#include "ui/dialogs/open_synastry_dialog.h"

#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/navigation/app_router.h"
#include "ui/widgets/overlays/guarded.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// One chart and its copy: the same stored record, or, unsaved, the same name, moment and place.
bool sameHoroscope(const RadixHoroscope& a, const RadixHoroscope& b)
{
    if (&a == &b)
        return true;
    // As soon as one of them has an id, the ids alone decide: two records with id 7 are the same
    // even if one was renamed, and a stored chart never equals an unsaved one, however alike their
    // data.
    if (a.id || b.id)
        return a.id == b.id;
    return a.name() == b.name() && a.dateTime == b.dateTime && a.location == b.location;
}

} // namespace

void OpenSynastryDialog::registerPage()
{
    AppRouter::registerPage(QStringLiteral("OpenSynastryDialog"), [](const RouteSettings& s) -> QWidget* {
        // The argument may be held as a pair or as the general chart pointer, and a lookup by one
        // type need not find the other, so both are tried. If neither gives a pair, the dialog
        // opens for a new one.
        SynastryHoroscopePtr pair = s.argument<SynastryHoroscopePtr>(QStringLiteral("horoscope")).value_or(nullptr);
        if (!pair)
            pair = std::dynamic_pointer_cast<SynastryHoroscope>(
                s.argument<HoroscopePtr>(QStringLiteral("horoscope")).value_or(nullptr));
        return new OpenSynastryDialog(pair);
    });
}

OpenSynastryDialog::OpenSynastryDialog(SynastryHoroscopePtr synastry, RadixHoroscopePtr preselected, QWidget* parent)
    : AbstractDialog(parent), m_synastry(std::move(synastry))
{
    setObjectName(QStringLiteral("openSynastryDialog"));
    // Only single charts can be chosen; open pairs are left out by the cast.
    for (const HoroscopePtr& h : HoroscopeManager::horoscopes())
        if (auto radix = std::dynamic_pointer_cast<RadixHoroscope>(h))
            m_candidates.append(radix);
    // A pair holds copies of the charts it was made of: a copy of an open chart is that chart,
    // listed once, not a second entry of the same name.
    auto indexOf = [this](const RadixHoroscopePtr& chart) {
        // A missing chart gives -1, the same as one that is not listed, so callers need no check
        // of their own.
        if (!chart)
            return -1;
        for (int i = 0; i < m_candidates.size(); ++i)
            if (sameHoroscope(*m_candidates[i], *chart))
                return i;
        return -1;
    };
    if (m_synastry) {
        // A chart of the pair that is no longer open is added, so the pair's present choice can
        // still be shown and kept. The indexes are looked up only afterwards, when both charts are
        // in the list.
        for (const RadixHoroscopePtr& own : {m_synastry->inner, m_synastry->outer})
            if (own && indexOf(own) < 0)
                m_candidates.append(own);
        m_first = indexOf(m_synastry->inner);
        m_second = indexOf(m_synastry->outer);
    } else {
        m_first = indexOf(preselected);
    }

    setTitle(m_synastry ? Texts::pick("Összevetés", "Synastry") : Texts::pick("Új összevetés", "New synastry"));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_firstBox = new QComboBox();
    m_firstBox->setObjectName(QStringLiteral("firstHoroscope"));
    m_secondBox = new QComboBox();
    m_secondBox->setObjectName(QStringLiteral("secondHoroscope"));
    column->addWidget(new QLabel(Texts::pick("Első képlet", "First horoscope")));
    column->addWidget(m_firstBox);
    column->addWidget(new QLabel(Texts::pick("Második képlet", "Second horoscope")));
    column->addWidget(m_secondBox);
    content->setMinimumWidth(360);
    setContent(content);
    // This signal comes from the user's choice and not from rebuild() setting the index, so there
    // is no loop. The row is not the candidate's index, since each box leaves one chart out; the
    // index is read from the item's data.
    connect(m_firstBox, &QComboBox::activated, this, [this](int i) {
        m_first = m_firstBox->itemData(i).toInt();
        rebuild();
    });
    connect(m_secondBox, &QComboBox::activated, this, [this](int i) {
        m_second = m_secondBox->itemData(i).toInt();
        rebuild();
    });

    addButton(Texts::pick("Mégse", "Cancel"), QVariant());
    m_confirm = addButton(m_synastry ? Texts::pick("Módositás", "Modify") : Texts::pick("Megnyitás", "Open"), true);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    // Removes the button's ready-made click handling, so the dialog closes only through
    // confirmChoice().
    disconnect(m_confirm, &QPushButton::clicked, nullptr, nullptr);
    connect(m_confirm, &QPushButton::clicked, this, [this] { guarded(this, [this] { confirmChoice(); }); });
    // Comes last because it needs both boxes and the confirm button.
    rebuild();
}

AppDialogOptions OpenSynastryDialog::dialogOptions() const
{
    AppDialogOptions o = AbstractDialog::dialogOptions();
    o.blurSigma = 8;
    return o;
}

void OpenSynastryDialog::rebuild()
{
    // Each box leaves out the chart chosen in the other, so no chart can be paired with itself.
    // With A, B, C and the choices 0 and 2, the first box lists A and B, the second B and C, where
    // C is row 1 but carries index 2.
    auto fill = [this](QComboBox* box, int chosen, int excluded) {
        const QSignalBlocker block(box);
        box->clear();
        for (int i = 0; i < m_candidates.size(); ++i) {
            if (i == excluded)
                continue;
            const QString name = m_candidates[i]->name();
            box->addItem(name.isEmpty() ? Texts::pick("Névtelen", "Unnamed") : name, i);
        }
        // Adding the first item to an empty box selects it. With nothing chosen, findData(-1)
        // finds no item and returns -1, which clears that selection again.
        box->setCurrentIndex(box->findData(chosen));
    };
    fill(m_firstBox, m_first, m_second);
    fill(m_secondBox, m_second, m_first);
    // Open waits for both charts, and says which it waits for.
    QString why;
    // Checked first, since with fewer than two charts no choice could help. The text stays empty
    // once both are chosen.
    if (m_candidates.size() < 2)
        why = Texts::pick("Összevetéshez legalább két nyitott képlet kell.", "A synastry needs at least two open horoscopes.");
    else if (m_first < 0 && m_second < 0)
        why = Texts::pick("Válassza ki a két képletet.", "Choose the two horoscopes.");
    else if (m_first < 0)
        why = Texts::pick("Válassza ki az első képletet.", "Choose the first horoscope.");
    else if (m_second < 0)
        why = Texts::pick("Válassza ki a második képletet.", "Choose the second horoscope.");
    setBlocked(m_confirm, why);
}

void OpenSynastryDialog::confirmChoice()
{
    if (m_first < 0 || m_second < 0)
        return;
    // Everything needed is copied into locals before closing, so nothing after closeWith() reads a
    // member of the dialog.
    const RadixHoroscopePtr first = m_candidates[m_first];
    const RadixHoroscopePtr second = m_candidates[m_second];
    const SynastryHoroscopePtr pair = m_synastry;
    closeWith(true);
    if (!pair) {
        HoroscopeManager::add(std::make_shared<SynastryHoroscope>(*first, *second));
        return;
    }
    // The chosen charts themselves, held by the pair's shared ownership: closing one of them
    // elsewhere frees nothing the pair still shows.
    pair->inner = first;
    // An existing pair is changed in place and not added a second time, so others holding this
    // pair see the new charts too.
    pair->outer = second;
    HoroscopeManager::switchTo(pair, HoroscopeManager::current());
}

} // namespace orvelle
