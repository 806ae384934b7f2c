#pragma once
// Zip archives made in memory, as the service sends its charts.
#include <QByteArray>
#include <QList>
#include <QString>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace orvelle::test {

// The bytes of a closed archive's kept buffer source, which this frees.
inline QByteArray bytesOf(zip_source_t* source)
{
    zip_source_open(source);
    zip_source_seek(source, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(source);
    zip_source_seek(source, 0, SEEK_SET);
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    zip_source_read(source, out.data(), zip_uint64_t(size));
    zip_source_close(source);
    zip_source_free(source);
    return out;
}

// A zip in memory of (name, content) entries; a name ending in "/" is a folder.
inline QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(source);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : entries) {
        if (name.endsWith(QLatin1Char('/'))) {
            zip_dir_add(archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        void* copy = malloc(size_t(std::max<qsizetype>(1, bytes.size())));
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_file_add(archive, name.toUtf8().constData(),
                     zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1), ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    return bytesOf(source);
}

} // namespace orvelle::test
