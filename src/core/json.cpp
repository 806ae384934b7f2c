/*
 * Parses JSON text into documents and reads typed values out of them. The byte parser feeds the
 * library's events through a builder that counts open lists and objects and stops at a given
 * depth. The readers come in two kinds: the strict ones share one lookup and throw an Error naming
 * the key when it is missing or of another type, while the lenient ones at the end treat a missing
 * key and a null alike.
 */
#include "core/json.h"

#include <limits>

namespace orvelle {

Json parseJson(const QString& text)
{
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::exception& e) {
        // Not only syntax: a number too large for a double ("1E999") is an out_of_range.
        throw Error(QStringLiteral("Invalid JSON: %1").arg(QString::fromUtf8(e.what())));
    }
}

namespace {

// The library's own document builder behind a count of the open lists and objects. Its parser
// callback would count them too, but then drops each closed object by a scan of its parent,
// which turns a long flat list of objects quadratic.
class DepthLimitedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // The true lets the library's builder throw on a parse error instead of just recording it.
    DepthLimitedBuilder(Json& result, int maxDepth) : m_builder(result, true), m_maxDepth(maxDepth) {}

    bool null() { return m_builder.null(); }
    bool boolean(bool value) { return m_builder.boolean(value); }
    bool number_integer(number_integer_t value) { return m_builder.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return m_builder.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) { return m_builder.number_float(value, text); }
    bool string(string_t& value) { return m_builder.string(value); }
    bool binary(binary_t& value) { return m_builder.binary(value); }
    bool key(string_t& value) { return m_builder.key(value); }
    // The depth is checked before the builder sees the new object, so one level too many is never
    // added to the document.
    bool start_object(std::size_t size) { return open() && m_builder.start_object(size); }
    bool end_object() { --m_depth; return m_builder.end_object(); }
    bool start_array(std::size_t size) { return open() && m_builder.start_array(size); }
    bool end_array() { --m_depth; return m_builder.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error)
    {
        return m_builder.parse_error(position, token, error);
    }

private:
    bool open()
    {
        // Counts open levels, not containers in total. With a limit of 2, "[[1],[2]]" passes
        // because the first inner list closes before the second opens; "[[[1]]]" throws at its
        // third bracket.
        if (++m_depth > m_maxDepth)
            throw Error(QStringLiteral("The JSON nests deeper than %1 levels").arg(m_maxDepth));
        return true;
    }

    // Comes from the library's detail namespace, which is internal to it, so a library upgrade can
    // change this type.
    nlohmann::detail::json_sax_dom_parser<Json> m_builder;
    int m_maxDepth;
    int m_depth = 0;
};

} // namespace

// The result of sax_parse needs no test, since the builder throws on bad input. Syntax errors
// arrive as the library's own exception, not wrapped in Error as parseJson does; the depth limit
// throws Error.
Json parseJsonBytes(const QByteArray& utf8, int maxDepth)
{
    Json result;
    DepthLimitedBuilder builder(result, maxDepth);
    Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder);
    return result;
}

namespace json {

namespace {
[[noreturn]] void typeError(const char* key, const char* expected, const Json& value)
{
    throw Error(QStringLiteral("\"%1\": expected %2, found %3")
                    .arg(QString::fromUtf8(key), QString::fromUtf8(expected),
                         QString::fromUtf8(value.type_name())));
}

// A null counts as present here, so the caller's type check reports it as "found null" rather than
// as missing. The reference points into map and lives only as long as it does.
const Json& at(const Json& map, const char* key)
{
    if (!map.is_object())
        throw Error(QStringLiteral("Expected a map, found %1").arg(QString::fromUtf8(map.type_name())));
    auto it = map.find(key);
    if (it == map.end())
        throw Error(QStringLiteral("\"%1\" is missing").arg(QString::fromUtf8(key)));
    return *it;
}
} // namespace

// Gives false for a null value and for a map that is not an object, so it can guard the strict
// readers for optional keys.
bool has(const Json& map, const char* key)
{
    return map.is_object() && map.contains(key) && !map.at(key).is_null();
}

QString string(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (!v.is_string())
        typeError(key, "a text", v);
    return fromStd(v.get<std::string>());
}

// Stricter than number(): 5.0 is accepted, but 5 is stored as an integer and throws.
double real(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (!v.is_number_float())
        typeError(key, "a real number", v);
    return v.get<double>();
}

// Takes integers too; beyond 2^53 they may be rounded on the way to a double.
double number(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (!v.is_number())
        typeError(key, "a number", v);
    return v.get<double>();
}

qint64 integer(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    // True for signed and unsigned integers alike, but 5.0 is a float and is refused.
    if (!v.is_number_integer())
        typeError(key, "an integer", v);
    // An unsigned value above the signed range would come back negative.
    if (v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        throw Error(QStringLiteral("\"%1\": %2 is out of range")
                        .arg(QString::fromUtf8(key))
                        .arg(v.get<quint64>()));
    return v.get<qint64>();
}

bool boolean(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (!v.is_boolean())
        typeError(key, "true or false", v);
    return v.get<bool>();
}

const Json& object(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (!v.is_object())
        typeError(key, "a map", v);
    return v;
}

const Json& array(const Json& map, const char* key)
{
    const Json& v = at(map, key);
    if (!v.is_array())
        typeError(key, "a list", v);
    return v;
}

// The shared static null keeps the returned reference valid when nothing is found. find() also
// gives end() on a value that is not an object, so that case yields null instead of throwing.
const Json& member(const Json& map, const char* key)
{
    static const Json null;
    const auto it = map.find(key);
    return it == map.end() ? null : *it;
}

const Json* field(const Json& map, const char* key)
{
    const Json& value = member(map, key);
    return value.is_null() ? nullptr : &value;
}

// Only a missing or null value reads as empty; a number or a list makes get() throw the library's
// type error.
QString textOrEmpty(const Json& map, const char* key)
{
    const Json& v = member(map, key);
    return v.is_null() ? QString() : fromStd(v.get<std::string>());
}

} // namespace json
} // namespace orvelle
