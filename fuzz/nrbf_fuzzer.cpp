// MS-NRBF object graphs over any bytes: a refused stream is a format error, and every object
// or list a read graph names lies in its arenas.
#include "fuzz_support.h"
#include "io/import/astrosky/nrbf_reader.h"
#include "io/import/import_error.h"

#include <cstdio>
#include <cstdlib>

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    try {
        const NrbfGraph g = NrbfReader(fuzz::bytes(data, size)).readRoot();
        auto check = [&](const NrbfValue& v) {
            if (const auto* o = std::get_if<NrbfObjectRef>(&v); o && (o->index < 0 || size_t(o->index) >= g.objects.size()))
                std::abort();
            if (const auto* l = std::get_if<NrbfListRef>(&v); l && (l->index < 0 || size_t(l->index) >= g.lists.size()))
                std::abort();
        };
        check(g.root);
        for (const NrbfObject& o : g.objects)
            for (const NrbfValue& v : o.memberValues)
                check(v);
        for (const NrbfList& l : g.lists)
            for (const NrbfValue& v : l.items)
                check(v);
    } catch (const FormatError&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "not a format error: %s\n", e.what());
        std::abort();
    }
    return 0;
}
