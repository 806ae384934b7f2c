/*
 * Answers typed text with suggestions of tags, life-event schemes, countries and cities. Tags and
 * schemes come from the chart database through HoroscopeStore::checkedRead, matched on the text as
 * foldTyped reduces it; there a match at the start of a name ranks before one inside it. Cities
 * come from a database of their own and countries from the two lists built in here, both matched
 * from the start of the name alone. Each database search opens its own connection, and no results
 * are kept between calls.
 */
#include "storage/suggestions.h"

#include "core/db.h"
#include "core/json.h"
#include "core/text/string_extension.h"
#include "core/text/texts.h"
#include "storage/horoscope_store.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace orvelle {

// Names are parted by bars with no blanks around them: a blank would become part of the name and
// break the match from its start. Suggestions come in the order of this list.
const char* const kCountriesEn =
    "Afghanistan|Albania|Algeria|Andorra|Angola|Antigua and Barbuda|Argentina|Armenia|Australia|Austria|Azerbaijan|Bahamas|Bahrain|Bangladesh|Barbados|Belarus|Belgium|Belize|Benin|Bhutan|Bolivia|Bosnia and Herzegovina|Botswana|Brazil|Brunei|Bulgaria|Burkina Faso|Burundi|Cambodia|Cameroon|Canada|Cape Verde|Central African Republic|Chad|Chile|China|Colombia|Comoros|Costa Rica|Croatia|Cuba|Cyprus|Czech Republic|Denmark|Djibouti|Dominica|Dominican Republic|East Timor|Ecuador|Egypt|El Salvador|England|Equatorial Guinea|Eritrea|Estonia|Eswatini|Ethiopia|Fiji|Finland|France|Gabon|Gambia|Georgia|Germany|Ghana|Greece|Grenada|Guatemala|Guinea|Guinea-Bissau|Guyana|Haiti|Honduras|Hong Kong|Hungary|Iceland|India|Indonesia|Iran|Iraq|Ireland|Israel|Italy|Ivory Coast|Jamaica|Japan|Jordan|Kazakhstan|Kenya|Kosovo|Kuwait|Kyrgyzstan|Laos|Latvia|Lebanon|Lesotho|Liberia|Libya|Liechtenstein|Lithuania|Luxembourg|Macao|Madagascar|Malawi|Malaysia|Maldives|Mali|Malta|Marshall Islands|Mauritania|Mauritius|Mexico|Moldova|Monaco|Mongolia|Montenegro|Morocco|Mozambique|Myanmar|Namibia|Nauru|Nepal|Netherlands|New Zealand|Nicaragua|Niger|Nigeria|North Korea|North Macedonia|Northern Ireland|Norway|Oman|Pakistan|Palau|Panama|Papua New Guinea|Paraguay|Peru|Philippines|Poland|Portugal|Qatar|Romania|Russia|Rwanda|Saint Kitts and Nevis|Saint Lucia|Saint Vincent and the Grenadines|Samoa|San Marino|Saudi Arabia|Scotland|Senegal|Serbia|Seychelles|Sierra Leone|Singapore|Slovakia|Slovenia|Solomon Islands|Somalia|South Africa|South Korea|South Sudan|Spain|Sri Lanka|Sudan|Suriname|Sweden|Switzerland|Syria|Taiwan|Tajikistan|Tanzania|Thailand|Togo|Tonga|Trinidad and Tobago|Tunisia|Turkey|Turkmenistan|Uganda|Ukraine|United Arab Emirates|United Kingdom|United States|Uruguay|Uzbekistan|Vanuatu|Vatican|Venezuela|Vietnam|Wales|Yemen|Zambia|Zimbabwe";

// Follows the order of the English list, not of Hungarian spelling, so Örményország stands where
// Armenia does. For a typed "a", Anglia therefore comes after Azerbajdzsán.
const char* const kCountriesHu =
    "Afganisztán|Albánia|Algéria|Andorra|Angola|Antigua és Barbuda|Argentína|Örményország|Ausztrália|Ausztria|Azerbajdzsán|Bahama-szigetek|Bahrein|Banglades|Barbados|Fehéroroszország|Belgium|Belize|Benin|Bhután|Bolívia|Bosznia-Hercegovina|Botswana|Brazília|Brunei|Bulgária|Burkina Faso|Burundi|Kambodzsa|Kamerun|Kanada|Zöld-foki Köztársaság|Közép-afrikai Köztársaság|Csád|Chile|Kína|Kolumbia|Comore-szigetek|Costa Rica|Horvátország|Kuba|Ciprus|Csehország|Dánia|Dzsibuti|Dominika|Dominikai Köztársaság|Kelet-Timor|Ecuador|Egyiptom|Salvador|Anglia|Egyenlítői-Guinea|Eritrea|Észtország|Eswatini|Etiópia|Fidzsi|Finnország|Franciaország|Gabon|Gambia|Grúzia|Németország|Ghána|Görögország|Grenada|Guatemala|Guinea|Guinea-Bissau|Guyana|Haiti|Honduras|Hongkong|Magyarország|Izland|India|Indonézia|Irán|Irak|Írország|Izrael|Olaszország|Elefántcsontpart|Jamaica|Japán|Jordánia|Kazahsztán|Kenya|Koszovó|Kuvait|Kirgizisztán|Laosz|Lettország|Libanon|Lesotho|Libéria|Líbia|Liechtenstein|Litvánia|Luxemburg|Makaó|Madagaszkár|Malawi|Malajzia|Maldív-szigetek|Mali|Málta|Marshall-szigetek|Mauritánia|Mauritius|Mexikó|Moldova|Monaco|Mongólia|Montenegró|Marokkó|Mozambik|Mianmar|Namíbia|Nauru|Nepál|Hollandia|Új-Zéland|Nicaragua|Niger|Nigéria|Észak-Korea|Észak-Macedónia|Észak-Írország|Norvégia|Omán|Pakisztán|Palau|Panama|Pápua Új-Guinea|Paraguay|Peru|Fülöp-szigetek|Lengyelország|Portugália|Katar|Románia|Oroszország|Ruanda|Saint Kitts és Nevis|Saint Lucia|Saint Vincent és a Grenadine-szigetek|Szamoa|San Marino|Szaúd-Arábia|Skócia|Szenegál|Szerbia|Seychelle-szigetek|Sierra Leone|Szingapúr|Szlovákia|Szlovénia|Salamon-szigetek|Szomália|Dél-afrikai Köztársaság|Dél-Korea|Dél-Szudán|Spanyolország|Srí Lanka|Szudán|Suriname|Svédország|Svájc|Szíria|Tajvan|Tádzsikisztán|Tanzánia|Thaiföld|Togo|Tonga|Trinidad és Tobago|Tunézia|Törökország|Türkmenisztán|Uganda|Ukrajna|Egyesült Arab Emírségek|Egyesült Királyság|Egyesült Államok|Uruguay|Üzbegisztán|Vanuatu|Vatikán|Venezuela|Vietnam|Wales|Jemen|Zambia|Zimbabwe";

namespace {

// A NULL reads as the empty text. The text is copied at once, as SQLite's own pointer to it does
// not outlast the next step.
std::string columnText(SQLite::Statement& query, int index)
{
    const SQLite::Column column = query.getColumn(index);
    return column.isNull() ? std::string() : std::string(column.getText());
}

// Stored houses are numbers parted by commas: "7, x,10" gives [7, 10], as a piece that is no whole
// number is passed over. Order, duplicates and the range of the numbers are left as stored.
Json analogiesOf(const QString& stored)
{
    Json houses = Json::array();
    for (const QString& piece : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int house = piece.trimmed().toInt(&ok);
        if (ok)
            houses.push_back(house);
    }
    return houses;
}

// Takes each character as one entry, with no separator: "AB" gives ["A", "B"], and an empty text
// gives an empty array, not null.
Json determinesOf(const QString& stored)
{
    Json planets = Json::array();
    for (const QChar c : stored)
        planets.push_back(QString(c).toStdString());
    return planets;
}

} // namespace

// Folds typed text to match columns that the statements pass through LLOWER and REMOVE_ACCENTS, so
// that both sides of LIKE compare alike. "%" is dropped, or it would match any run of characters;
// "_" stays and matches any one character. Trimming comes last because a dropped "%" can leave a
// blank at the end: "% rome" becomes "rome".
QString foldTyped(const QString& text)
{
    return StringExtension::removeAccents(text.toLower()).remove(QLatin1Char('%')).trimmed();
}

namespace {

// A tag that begins with the text meets both halves of the UNION, with ranks 1 and 2, and the
// smaller counts: for "an", Anna ranks 1 and Hanna 2. With an empty text both patterns match any
// tag text, so the tags come back unfiltered, in name order.
QList<Json> tagSuggestionsRead(const QString& text)
{
    const QString folded = foldTyped(text);
    SQLite::Database db = DB::open(DB::horoscopesFile);
    SQLite::Statement query(db,
        // One row per LOCALIZED-equal trimmed tag, ranked by its best match. DISTINCT ordered by
        // the rank outside its selection would leave both the rank and the spelling to chance.
        "SELECT MIN(TRIM(IFNULL(tag, ''))) AS name FROM ( "
        "SELECT 1 AS p, tag FROM tags WHERE LLOWER(REMOVE_ACCENTS(tag)) LIKE ? "
        "UNION SELECT 2 AS p, tag FROM tags WHERE LLOWER(REMOVE_ACCENTS(tag)) LIKE ?) "
        "GROUP BY TRIM(IFNULL(tag, '')) COLLATE LOCALIZED "
        "ORDER BY MIN(p), name COLLATE LOCALIZED ASC");
    // The prefix pattern belongs to rank 1. With the two exchanged, the wider pattern would give
    // every match rank 1 and the order by kind of match would be lost.
    query.bind(1, (folded + QLatin1Char('%')).toStdString());
    query.bind(2, (QLatin1Char('%') + folded + QLatin1Char('%')).toStdString());
    QList<Json> suggestions;
    while (query.executeStep())
        suggestions.append(Json{{"name", columnText(query, 0)}});
    return suggestions;
}

// No search narrows this read, so NULL and blank tags take part too; IFNULL and TRIM bring them
// into one group, which gives a single empty string.
QStringList allTagsRead()
{
    SQLite::Database db = DB::open(DB::horoscopesFile);
    // Grouped rather than DISTINCT: SQLite then promises one row per LOCALIZED-equal tag, and
    // the binary MIN names it by one spelling whatever order the rows are read in.
    SQLite::Statement query(db,
        "SELECT MIN(TRIM(IFNULL(tag, ''))) AS tag FROM tags "
        "GROUP BY TRIM(IFNULL(tag, '')) COLLATE LOCALIZED "
        "ORDER BY tag COLLATE LOCALIZED ASC");
    QStringList tags;
    while (query.executeStep())
        tags.append(QString::fromStdString(columnText(query, 0)));
    return tags;
}

QList<Json> lifeEventSuggestionsRead(const QString& text)
{
    const QString folded = foldTyped(text);
    SQLite::Database db = DB::open(DB::horoscopesFile);
    // Schemes merge only when their names are LOCALIZED-equal and the other four columns agree as
    // well. Two called "Wedding" with priorities 1 and 2 stay two suggestions, 1 before 2.
    // Grouping by those columns also makes the values read beside MIN hold for the whole group,
    // not for one row among several.
    SQLite::Statement query(db,
        "SELECT MIN(TRIM(IFNULL(name, ''))) AS name, analogies, determines, aspect_direction, priority FROM ( "
        "SELECT 1 AS p, name, analogies, determines, aspect_direction, priority FROM life_event_schemes "
        "WHERE LLOWER(REMOVE_ACCENTS(name)) LIKE ? "
        "UNION SELECT 2 AS p, name, analogies, determines, aspect_direction, priority FROM life_event_schemes "
        "WHERE LLOWER(REMOVE_ACCENTS(name)) LIKE ?) "
        "GROUP BY TRIM(IFNULL(name, '')) COLLATE LOCALIZED, analogies, determines, aspect_direction, priority "
        "ORDER BY MIN(p), name COLLATE LOCALIZED ASC, priority");
    query.bind(1, (folded + QLatin1Char('%')).toStdString());
    query.bind(2, (QLatin1Char('%') + folded + QLatin1Char('%')).toStdString());
    QList<Json> suggestions;
    while (query.executeStep()) {
        Json suggestion;
        suggestion["name"] = columnText(query, 0);
        suggestion["analogies"] = analogiesOf(QString::fromStdString(columnText(query, 1)));
        suggestion["determines"] = determinesOf(QString::fromStdString(columnText(query, 2)));
        suggestion["aspectDirection"] = query.getColumn(3).getInt();
        suggestion["priority"] = query.getColumn(4).getInt();
        suggestions.append(std::move(suggestion));
    }
    return suggestions;
}

} // namespace

// Reads of the chart database: damage they meet is kept aside as a save's is.
QList<Json> fetchTagSuggestions(const QString& text)
{
    // The database is opened inside the function handed over, so a failure to open it passes
    // through checkedRead as well.
    return HoroscopeStore::checkedRead([&text] { return tagSuggestionsRead(text); });
}

QStringList fetchAllTags()
{
    return HoroscopeStore::checkedRead([] { return allTagsRead(); });
}

QList<Json> fetchLifeEventSuggestions(const QString& text)
{
    return HoroscopeStore::checkedRead([&text] { return lifeEventSuggestionsRead(text); });
}

QList<Json> fetchCountrySuggestions(const QString& text)
{
    // The language is asked on each call, so the list is chosen afresh for every search.
    const QString list = QString::fromUtf8(Texts::isHungarian() ? kCountriesHu : kCountriesEn);
    // Lowercased, but not stripped of accents or blanks: "ö" finds Örményország and "o" does not.
    // An empty text is the start of every name and gives the whole list.
    const QString typed = text.toLower();
    QList<Json> suggestions;
    for (const QString& name : list.split(QLatin1Char('|')))
        if (name.toLower().startsWith(typed))
            suggestions.append(Json{{"name", name.toStdString()}});
    return suggestions;
}

QList<Suggestion> fetchCitySuggestions(const QString& text, const std::function<bool()>& cancelled)
{
    // A comma parts the city from the country: "Paris, Fr" looks for names like "Paris%" in
    // countries like "Fr%". Pieces after the second are not used.
    const QStringList pieces = QString(text).remove(QLatin1Char('%')).split(QLatin1Char(','));
    const QString name = pieces.value(0).trimmed();
    const QString country = pieces.size() > 1 ? pieces[1].trimmed() : QString();

    SQLite::Database db = DB::open(DB::citiesFile);
    // SQLite calls the handler about every 1000 steps of its virtual machine. A result of 1
    // interrupts the statement and executeStep throws, so a cancelled search ends in an exception,
    // not in a shortened list. The handler keeps a bare pointer to cancelled, which lives until
    // the call returns and so outlasts db. An empty function sets no handler, and the scan runs to
    // its end.
    if (cancelled) {
        // A superseded search stops inside the scan rather than after it.
        sqlite3_progress_handler(
            db.getHandle(), 1000,
            [](void* flag) { return (*static_cast<const std::function<bool()>*>(flag))() ? 1 : 0; },
            const_cast<std::function<bool()>*>(&cancelled));
    }
    // One row per name and country, so that namesakes in different countries are all offered;
    // of several in one country the largest. The gazetteer numbers its rows largest place first,
    // so the smallest id is the largest place, and namesakes are listed in that order.
    SQLite::Statement query(db,
        "SELECT MIN(c.id), c.name, c.country FROM cities c "
        "WHERE ULIKE(c.name, ?) AND c.country LIKE ? GROUP BY c.name, c.country "
        "ORDER BY   (CASE WHEN c.name LIKE ? THEN 1 ELSE 0 END) DESC,   c.name COLLATE LOCALIZED ASC,"
        "   MIN(c.id) ASC LIMIT 50");
    query.bind(1, (name + QLatin1Char('%')).toStdString());
    // Without a country this is "%" alone, which lets any country text through.
    query.bind(2, (country + QLatin1Char('%')).toStdString());
    // Bound without an added "%", so a name that matches the whole typed text comes first. "Paris,
    // Fr" does not match the name Paris; such a search is ordered by name and then by id.
    query.bind(3, text.toStdString());
    QList<Suggestion> suggestions;
    while (query.executeStep())
        suggestions.append(Suggestion{QString::number(query.getColumn(0).getInt64()),
                                      QString::fromStdString(columnText(query, 1)),
                                      QString::fromStdString(columnText(query, 2)), QString()});
    // A search without a match returns one empty Suggestion, so the list is never empty and its
    // size alone does not tell a caller that something was found.
    if (suggestions.isEmpty())
        suggestions.append(Suggestion{});
    return suggestions;
}

} // namespace orvelle
