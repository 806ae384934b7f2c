/*
 * Splits comma-separated text into rows in one pass, with a flag telling whether the scan is
 * inside quotes. parse gathers characters into a field and fields into a row; endRow then stores
 * the row and empties it for the next.
 */
#include "io/import/legacy_csv_reader.h"

#include "io/import/format_value_parser.h"

namespace orvelle {

namespace {

void endRow(QList<QStringList>& rows, QStringList& row)
{
    // One field that is not blank stores the whole row, blank fields included, so the columns keep
    // their places.
    for (const QString& field : row) {
        if (!FormatValueParser::trim(field).isEmpty()) {
            rows.append(row);
            break;
        }
    }
    row.clear();
}

} // namespace

QList<QStringList> LegacyCsvReader::parse(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            row.append(field);
            field.clear();
            endRow(rows, row);
        } else {
            field.append(c);
        }
    }
    // Text that stops without a line break still yields its last row: x followed by a comma gives
    // x and an empty field.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        endRow(rows, row);
    }
    return rows;
}

} // namespace orvelle
