#pragma once
// The account service's chart exchange as our own fake on 127.0.0.1 plays it: it keeps the charts
// it was sent, gives a chart sent without a remote id a new one (a copy of its own), and answers
// every exchange with the charts of that upload, linked to their local ids, and the charts it held
// before (`others`), in the download form the sync reads.
#include "core/json.h"
#include "support/fake_http_server.h"
#include "support/zip_archive.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <zip.h>

namespace orvelle::test {

class FakeChartService {
public:
    FakeChartService()
    {
        m_server.setResponder([this](const FakeHttpServer::Request& request) { return answer(request); });
    }

    FakeHttpServer& server() { return m_server; }
    QUrl url() const { return m_server.url(); }

    // The charts the service keeps, by remote id, in the download form.
    const QMap<qint64, Json>& store() const { return m_store; }
    // The charts of each upload, in the upload form, in order.
    const QList<QList<Json>>& uploads() const { return m_uploads; }
    // How many stored charts carry this name.
    int copiesOf(const QString& name) const
    {
        int n = 0;
        for (const Json& c : m_store)
            n += c.value("name", std::string()) == name.toStdString();
        return n;
    }
    // A chart of the account's that came from elsewhere, sent with every answer.
    void addOther(const QString& name, const QString& note = {})
    {
        Json c = downloadForm(Json::parse(R"({"name":"","genderId":0,"description":"","note":"","houseSystem":"P",
            "dateTime":631152000,"calendarType":1,"DST":0,"timeZoneType":0,"timeZoneOffset":3600,"tags":[],
            "lifeEvents":[],"location":{"city":"Budapest","country":"HU","position":{"longitude":{"degree":19,
            "minute":2,"second":0},"latitude":{"degree":47,"minute":30,"second":0}},"timezone":"Europe/Budapest"},
            "modifiedOn":1700000000,"lastOpenedOn":1700000000})"));
        c["name"] = name.toStdString();
        c["note"] = note.toStdString();
        c["id"] = m_next;
        m_others.append(m_next);
        m_store.insert(m_next++, c);
    }

    // The parts of a multipart body by field name.
    static QByteArray part(const FakeHttpServer::Request& request, const QByteArray& field)
    {
        QByteArray type = request.header("Content-Type");
        QByteArray boundary = type.mid(type.indexOf("boundary=") + 9).trimmed();
        if (boundary.startsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        const QByteArray marker = "name=\"" + field + "\"";
        const qsizetype at = request.body.indexOf(marker);
        if (at < 0)
            return {};
        const qsizetype start = request.body.indexOf("\r\n\r\n", at) + 4;
        const qsizetype end = request.body.indexOf("\r\n--" + boundary, start);
        return request.body.mid(start, end - start);
    }

    // Every ".hor" entry of a zip, in archive order.
    static QList<QByteArray> unzip(const QByteArray& zip)
    {
        QList<QByteArray> out;
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
        zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
        if (!archive) {
            if (source)
                zip_source_free(source);
            return out;
        }
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(archive, zip_uint64_t(i), 0, &st);
            zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
            QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
            zip_fread(file, bytes.data(), st.size);
            zip_fclose(file);
            out.append(bytes);
        }
        zip_discard(archive);
        return out;
    }

    static QByteArray zipOfCharts(const QList<Json>& charts)
    {
        QList<std::pair<QString, QByteArray>> entries;
        for (const Json& c : charts)
            entries.append({QStringLiteral("%1.hor").arg(entries.size() + 1), QByteArray::fromStdString(c.dump())});
        return zipOf(entries);
    }

private:
    static Json place(const Json& location)
    {
        const Json& position = location.at("position");
        Json p = Json::object();
        p["city"] = location.at("city");
        p["country"] = location.at("country");
        p["longitude"] = position.at("longitude");
        p["latitude"] = position.at("latitude");
        return p;
    }

    // The upload's keys turned into the download's.
    static Json downloadForm(const Json& up)
    {
        Json c = Json::object();
        c["name"] = up.at("name");
        c["genderId"] = up.at("genderId");
        c["location"] = place(up.at("location"));
        c["calendar"] = up.at("calendarType") == 0 ? "j" : "g";
        c["dateTime"] = up.at("dateTime");
        c["DST"] = up.at("DST");
        c["timezoneType"] = up.at("timeZoneType");
        c["timezone"] = up.at("timeZoneOffset");
        c["timezoneName"] = up.at("location").at("timezone");
        c["modifiedOn"] = up.at("modifiedOn");
        c["lastOpenedOn"] = up.at("lastOpenedOn");
        c["houseSystem"] = up.at("houseSystem");
        c["description"] = up.at("description");
        c["note"] = up.at("note");
        c["tags"] = up.at("tags");
        Json events = Json::array();
        for (const Json& e : up.at("lifeEvents")) {
            Json d = Json::object();
            d["event"] = e.at("name");
            d["analogies"] = e.at("analogies");
            d["priority"] = e.at("priority");
            std::string determining;
            for (const Json& letter : e.at("determines"))
                determining += letter.get<std::string>();
            d["determining"] = determining;
            d["approaching"] = e.at("aspectDirection");
            d["dateTime"] = e.at("dateTime");
            d["location"] = place(e.at("location"));
            events.push_back(d);
        }
        c["lifeEvents"] = events;
        return c;
    }

    FakeHttpServer::Reply answer(const FakeHttpServer::Request& request)
    {
        QList<Json> sent;
        QList<Json> reply;
        for (const QByteArray& bytes : unzip(part(request, "horoscopes"))) {
            const Json up = Json::parse(bytes.toStdString());
            sent.append(up);
            const qint64 remote = up.at("remoteId").is_null() ? m_next++ : up.at("remoteId").get<qint64>();
            Json c = downloadForm(up);
            c["id"] = remote;
            m_store.insert(remote, c);
            c["localId"] = up.at("id");
            reply.append(c);
        }
        m_uploads.append(sent);
        for (const qint64 other : m_others)
            reply.append(m_store.value(other));
        return {200, zipOfCharts(reply), "application/zip"};
    }

    FakeHttpServer m_server;
    QMap<qint64, Json> m_store;
    QList<qint64> m_others;
    QList<QList<Json>> m_uploads;
    qint64 m_next = 7001;
};

} // namespace orvelle::test
