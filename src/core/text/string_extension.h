#pragma once
// Hungarian accent folding for searching and sorting, and spreadsheet sheet names.
#include <QString>
#include <QStringView>

namespace orvelle::StringExtension {

// Folds the Hungarian accented vowels to their base letters. In extended mode every vowel is
// followed by a rank letter (plain "a", acute "b", umlaut "c", double acute "d"; upper case
// after an upper-case vowel), so that the folded texts sort each vowel's forms in order.
// Other characters pass unchanged.
QString removeAccents(const QString& text, bool extended = false);

// removeAccents(text.toLower(), true) in one pass: the key the localized order compares.
QString lowerFolded(QStringView text);

// Negative, 0 or positive as text sorts before, with or after other: the extended foldings
// compared by UTF-16 code units (upper case before lower case).
int compareToLocalized(const QString& text, const QString& other);

// A valid worksheet name: "History" becomes "History 1", forbidden characters become "-",
// blanks are trimmed, at most 31 characters, never empty.
QString sanitizeXls(const QString& text);

} // namespace orvelle::StringExtension
