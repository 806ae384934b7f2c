/*
 * Turns the bytes of a workbook into one plain value that a test can query by cell reference. Each
 * XML part is unpacked by a separate call that opens the archive again, then read in a single
 * forward pass. The shared strings have to be collected before the sheet, because its cells hold
 * only indexes into them. Cells likewise keep a style index, which is resolved when a style is
 * asked for. A part that isn't in the archive comes back as empty bytes and adds nothing to the
 * result.
 */
#pragma once
// Reads back what a test needs of an .xlsx file: the first sheet's name, its cells (shared
// strings resolved, numbers as written), the merged ranges and each cell's font and format.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <stdexcept>
#include <zip.h>

namespace orvelle::test {

struct XlsxCell {
    QString value;
    QString type; // "s" shared string, "" number, "str", "inlineStr"
    // Index into XlsxBook::styles; a cell without the attribute gets 0, the first entry.
    int style = 0;
};

struct XlsxStyle {
    QString font;
    bool bold = false;
    bool wrap = false;
    // The format's id as stored in the style entry, not its pattern text.
    int numFmt = 0;
    QString hAlign;
    QString vAlign;
};

struct XlsxBook {
    QString sheetName;
    QMap<QString, XlsxCell> cells; // "A1" -> cell
    QStringList merges;            // "A1:C1"
    QList<XlsxStyle> styles;       // cellXfs

    // An unknown reference gives an empty string, just as an empty cell does; has() tells the two
    // apart.
    QString text(const QString& ref) const { return cells.value(ref).value; }
    bool has(const QString& ref) const { return cells.contains(ref); }
    // An unknown reference falls back to style 0, and an index past the list gives a default
    // XlsxStyle.
    XlsxStyle style(const QString& ref) const { return styles.value(cells.value(ref).style); }
    int rowCount() const
    {
        // The map sorts its keys as text ("A10" before "A2"), so the last key needn't be in the
        // last row and every key is looked at. With "A2", "A10" and "C7" the result is 10, the
        // highest row number, even if rows between are missing. No cells give 0.
        int rows = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            QString digits;
            for (QChar c : it.key())
                if (c.isDigit())
                    digits += c;
            rows = std::max(rows, digits.toInt());
        }
        return rows;
    }
};

inline QByteArray zipEntry(const QByteArray& bytes, const char* name)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads it in place, so the bytes must live
    // until the archive is closed.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source)
        throw std::runtime_error("no zip source");
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        // A failed open leaves the source with us; after a successful one the archive owns it and
        // closing releases it.
        zip_source_free(source);
        throw std::runtime_error("not a zip archive");
    }
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) == 0) {
        zip_file_t* f = zip_fopen(archive, name, 0);
        out.resize(qsizetype(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    zip_close(archive);
    return out;
}

inline XlsxBook readXlsx(const QByteArray& bytes)
{
    XlsxBook book;
    {
        QXmlStreamReader xml(zipEntry(bytes, "xl/workbook.xml"));
        while (!xml.atEnd()) {
            xml.readNext();
            // The emptiness check keeps the first name when the workbook lists several sheets.
            if (xml.isStartElement() && xml.name() == u"sheet" && book.sheetName.isEmpty())
                book.sheetName = xml.attributes().value(QStringLiteral("name")).toString();
        }
    }
    QStringList shared;
    {
        QXmlStreamReader xml(zipEntry(bytes, "xl/sharedStrings.xml"));
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == u"t" && inSi) {
                // Formatted text is split into runs with a "t" each, so they are joined: "Ab" and
                // "cd" become the one string "Abcd".
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == u"si") {
                shared << current;
                inSi = false;
            }
        }
    }
    {
        QXmlStreamReader xml(zipEntry(bytes, "xl/styles.xml"));
        QList<std::pair<QString, bool>> fonts;
        // These flags limit the reading to the two lists that are indexed by position. Fonts or xf
        // entries elsewhere in the part would shift the numbering that fontId and the cells' style
        // rely on.
        bool inFonts = false, inXfs = false;
        std::pair<QString, bool> font;
        XlsxStyle* xf = nullptr;
        while (!xml.atEnd()) {
            xml.readNext();
            const auto n = xml.name();
            if (xml.isStartElement()) {
                if (n == u"fonts")
                    inFonts = true;
                else if (inFonts && n == u"font")
                    font = {};
                else if (inFonts && n == u"b")
                    font.second = true;
                else if (inFonts && n == u"name")
                    font.first = xml.attributes().value(QStringLiteral("val")).toString();
                else if (n == u"cellXfs")
                    inXfs = true;
                else if (inXfs && n == u"xf") {
                    XlsxStyle s;
                    const int fontId = xml.attributes().value(QStringLiteral("fontId")).toInt();
                    // Works because the fonts come before cellXfs in the part; an id outside the
                    // list gives an empty name and not bold.
                    s.font = fonts.value(fontId).first;
                    s.bold = fonts.value(fontId).second;
                    s.numFmt = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
                    book.styles << s;
                    // Alignment is a child element that arrives later, so the stored entry is
                    // remembered. The next append may move the list's storage, but the pointer is
                    // set again right after it.
                    xf = &book.styles.last();
                } else if (inXfs && n == u"alignment" && xf) {
                    xf->hAlign = xml.attributes().value(QStringLiteral("horizontal")).toString();
                    xf->vAlign = xml.attributes().value(QStringLiteral("vertical")).toString();
                    xf->wrap = xml.attributes().value(QStringLiteral("wrapText")) == u"1";
                }
            } else if (xml.isEndElement()) {
                if (n == u"fonts")
                    inFonts = false;
                else if (inFonts && n == u"font")
                    fonts << font;
                else if (n == u"cellXfs")
                    inXfs = false;
            }
        }
    }
    {
        QXmlStreamReader xml(zipEntry(bytes, "xl/worksheets/sheet1.xml"));
        QString ref;
        XlsxCell cell;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"c") {
                ref = xml.attributes().value(QStringLiteral("r")).toString();
                cell = {};
                cell.type = xml.attributes().value(QStringLiteral("t")).toString();
                cell.style = xml.attributes().value(QStringLiteral("s")).toInt();
                // Stored before any value is seen, so a cell that has only a style still counts
                // for has() and rowCount().
                book.cells.insert(ref, cell);
            } else if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t") && !ref.isEmpty()) {
                QString v = xml.readElementText();
                // For type "s" the text is an index: "2" becomes the third shared string. An index
                // out of range gives an empty value.
                if (book.cells[ref].type == u"s")
                    v = shared.value(v.toInt());
                book.cells[ref].value = v;
            } else if (xml.isEndElement() && xml.name() == u"c") {
                // With the reference cleared, text elements outside a cell are ignored.
                ref.clear();
            } else if (xml.isStartElement() && xml.name() == u"mergeCell") {
                book.merges << xml.attributes().value(QStringLiteral("ref")).toString();
            }
        }
    }
    return book;
}

} // namespace orvelle::test
