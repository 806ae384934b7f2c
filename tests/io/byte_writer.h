#pragma once
// Fixtures of the import tests, written by the tests themselves: bytes put together field by
// field, and files in a temporary folder.
#include "core/places/geo_position.h"
#include "io/import/import_error.h"
#include "io/import/legacy_import_models.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <stdexcept>

namespace orvelle::test {

class ByteWriter {
public:
    ByteWriter& bytes(std::initializer_list<int> values)
    {
        for (int v : values)
            m_data.append(char(quint8(v)));
        return *this;
    }
    // Text in a one-byte encoding: code points up to 0xFF as they are, and the Hungarian
    // letters ő, Ő, ű, Ű at their ISO-8859-2 places.
    ByteWriter& latin2(const QString& text)
    {
        for (const QChar c : text) {
            switch (c.unicode()) {
            case 0x0151: m_data.append(char(0xF5)); break;
            case 0x0150: m_data.append(char(0xD5)); break;
            case 0x0171: m_data.append(char(0xFB)); break;
            case 0x0170: m_data.append(char(0xDB)); break;
            default: m_data.append(char(quint8(c.unicode()))); break;
            }
        }
        return *this;
    }
    ByteWriter& utf8(const QString& text)
    {
        m_data.append(text.toUtf8());
        return *this;
    }
    ByteWriter& utf16le(const QString& text, bool mark = true)
    {
        if (mark)
            bytes({0xFF, 0xFE});
        for (const QChar c : text)
            bytes({c.unicode() & 0xFF, c.unicode() >> 8});
        return *this;
    }
    ByteWriter& int16(int v) { return bytes({v & 0xFF, (v >> 8) & 0xFF}); }
    ByteWriter& int8(int v) { return bytes({v & 0xFF}); }
    ByteWriter& int32(qint32 v) { return int16(v & 0xFFFF).int16((v >> 16) & 0xFFFF); }
    ByteWriter& float64(double v)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i)
            m_data.append(char(quint8(bits >> (8 * i))));
        return *this;
    }
    ByteWriter& zeros(qsizetype count)
    {
        m_data.append(QByteArray(count, '\0'));
        return *this;
    }
    // A one-byte text field of a fixed width, padded with zero bytes.
    ByteWriter& fixed(const QString& text, qsizetype width)
    {
        const qsizetype start = m_data.size();
        latin2(text);
        m_data.truncate(start + std::min(width, m_data.size() - start));
        return zeros(width - (m_data.size() - start));
    }
    qsizetype size() const { return m_data.size(); }

    QByteArray data() const { return m_data; }
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

// A temporary folder to write fixture files into.
class FixtureFolder {
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    QString write(const QString& relative, const QByteArray& bytes) const
    {
        const QString full = file(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return full;
    }
    QString link(const QString& relative, const QString& target) const
    {
        const QString full = file(relative);
        QFile::link(target, full);
        return full;
    }

private:
    QTemporaryDir m_dir;
};

// Lookups that need no boundary asset.
inline ZoneLookup fixedZone(const QString& name = QStringLiteral("Europe/Vienna"))
{
    return [name](const GeoPosition&) { return name; };
}

inline ZoneLookup failingZone()
{
    return [](const GeoPosition&) -> QString { throw std::runtime_error("no zone here"); };
}

inline ImportContext stubContext(ZoneLookup lookup = fixedZone())
{
    return {std::move(lookup), {}};
}

// The message of the format error a call throws, "no error" when it throws none.
inline QString formatErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const FormatError& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

// The short text of any failure a call throws, "(no failure)" when it throws none.
inline QString importFailureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return shortImportError(e);
    }
    return QStringLiteral("(no failure)");
}

// Holds the chart beyond the list it came in.
inline RadixHoroscopePtr onlyChart(const QList<ImportedChart>& charts)
{
    if (charts.size() != 1)
        throw std::runtime_error("expected one chart");
    return charts.first().horoscope;
}

} // namespace orvelle::test
