// The folder scan and the single-file loop, with small importers of our own and the registry.
#include "byte_writer.h"
#include "io/import/import_error.h"
#include "io/import/import_file_utils.h"
#include "io/import/imported_chart_factory.h"
#include "io/import/legacy_horoscope_importer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// One chart per file named by the file's first line; "fail" fails the file, "none" gives none,
// "record" adds a record problem line and then fails.
class LineImporter : public SingleFileHoroscopeImporter {
public:
    // Records the files handed to the importer, in order. It is mutable because parseFile is
    // const, and the tests use it to see whether and when the importer was asked.
    mutable QStringList parsed;

    QString displayName() const override { return QStringLiteral("Test"); }
    QString descriptionHu() const override { return {}; }
    QString descriptionEn() const override { return {}; }
    // Given without a dot and in lower case. The scan matches it in any case and shows it in
    // capitals in its message.
    QString primaryExtension() const override { return QStringLiteral("ast"); }

    QList<ImportedChart> parseFile(const QString& file, const QStringList&, QStringList& problems,
                                   const ImportContext& context) const override
    {
        // Noted before the file is read, so a file that then fails is in the list too.
        parsed << ImportFileUtils::baseName(file);
        const QString text = QString::fromUtf8(ImportFileUtils::readFile(file)).trimmed();
        // An empty list is no error for the importer. It is the scan that turns it into a problem
        // line.
        if (text == QLatin1String("none"))
            return {};
        if (text == QLatin1String("fail"))
            throw FormatError(QStringLiteral("Rossz fájl."));
        if (text == QLatin1String("record")) {
            // The importer writes the record's line itself and then throws, so the scan has to
            // keep that line and add one for the file.
            problems << ImportFileUtils::baseName(file) + QStringLiteral(" · 1. rekord: rossz");
            throw Error(QStringLiteral("read error"));
        }
        ImportedChartFactory::Input in;
        // An empty file gives an empty name, which the factory replaces with the file's base name.
        in.name = text;
        in.year = 2000;
        in.sourcePath = file;
        in.formatTag = QStringLiteral("test");
        return {ImportedChartFactory::create(in, context.zoneLookup)};
    }
};

QStringList names(const LegacyImportResult& r)
{
    QStringList out;
    for (const ImportedChart& c : r.charts)
        out << c.horoscope->name();
    return out;
}

// Gives the short text of the error that stops a whole scan, or the last string when the scan runs
// through.
QString scanFailure(const QString& folder, const HoroscopeFormatImporter& importer)
{
    try {
        LegacyHoroscopeImporter::scanDirectory(folder, importer, stubContext());
    } catch (const std::exception& e) {
        return shortImportError(e);
    }
    return QStringLiteral("(no failure)");
}

} // namespace

TEST(ImportFileUtils, ExtensionsFollowTheLastDotButNotALeadingOne)
{
    EXPECT_EQ(ImportFileUtils::extensionOf(QStringLiteral("/a/CHART.AST")), QStringLiteral(".AST"));
    // A name that is only a dot and letters is a hidden file without an extension, and in the next
    // case the dot belongs to the folder.
    EXPECT_EQ(ImportFileUtils::extensionOf(QStringLiteral("/a/.ast")), QString());
    EXPECT_EQ(ImportFileUtils::extensionOf(QStringLiteral("/a.b/noext")), QString());
    EXPECT_EQ(ImportFileUtils::extensionOf(QStringLiteral("x.tar.ast")), QStringLiteral(".ast"));
    // The extension is matched without regard to case, and the paths found keep their spelling and
    // order.
    EXPECT_EQ(ImportFileUtils::filesWithExtension({"a/CHART.AST", "b/.ast", "c/chart.ast", "d/x.asd"},
                                                  QStringLiteral("ast")),
              (QStringList{"a/CHART.AST", "c/chart.ast"}));
    EXPECT_EQ(ImportFileUtils::baseNameWithoutExtension(QStringLiteral("/x/kepletek.ast")), QStringLiteral("kepletek"));
}

TEST(LegacyHoroscopeImporter, AMissingFolderFailsBeforeTheImporterIsAsked)
{
    LineImporter importer;
    EXPECT_EQ(scanFailure(QStringLiteral("/no/such/folder/at/all"), importer),
              QStringLiteral("A kiválasztott mappa nem érhető el."));
    FixtureFolder folder;
    const QString file = folder.write(QStringLiteral("a.ast"), "A");
    // A path to an existing file is refused with the same message as a missing folder.
    EXPECT_EQ(scanFailure(file, importer), QStringLiteral("A kiválasztott mappa nem érhető el."));
    EXPECT_TRUE(importer.parsed.isEmpty());
}

TEST(LegacyHoroscopeImporter, ReadsMatchingFilesInBaseNameOrderAcrossSubfoldersWithoutLinks)
{
    FixtureFolder folder;
    // The order goes by base name without regard to case: a, b, CHART, d. Sorting by full path
    // would put a/d.ast before z/b.ast, and sorting by bytes would put CHART.AST first.
    folder.write(QStringLiteral("z/b.ast"), "Bea");
    folder.write(QStringLiteral("CHART.AST"), "Cecil");
    folder.write(QStringLiteral("a/d.ast"), "Dora");
    folder.write(QStringLiteral("a.ast"), "Anna");
    folder.write(QStringLiteral(".ast"), "Hidden");
    folder.write(QStringLiteral("notes.txt"), "Text");
    FixtureFolder outside;
    const QString target = outside.write(QStringLiteral("linked.ast"), "Linked");
    // The links have a matching name or lead to a folder with a matching file, so following either
    // would add Linked to the names.
    folder.link(QStringLiteral("alink.ast"), target);
    folder.link(QStringLiteral("dirlink"), outside.path());
    // Opening a named pipe to read waits for a writer, so a scan that took this for a chart file
    // would hang.
    ASSERT_EQ(::mkfifo(folder.file(QStringLiteral("pipe.ast")).toLocal8Bit().constData(), 0600), 0);

    LineImporter importer;
    const LegacyImportResult r = LegacyHoroscopeImporter::scanDirectory(folder.path(), importer, stubContext());
    EXPECT_EQ(names(r), (QStringList{"Anna", "Bea", "Cecil", "Dora"}));
    // What is passed over, such as links, the pipe, the hidden file and other extensions, leaves
    // no problem line.
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join('\n').toStdString();
}

TEST(LegacyHoroscopeImporter, ProblemFilesBecomeOneLineEachAndTheScanGoesOn)
{
    FixtureFolder folder;
    folder.write(QStringLiteral("1.ast"), "Anna");
    folder.write(QStringLiteral("2.ast"), "none");
    folder.write(QStringLiteral("3.ast"), "fail");
    folder.write(QStringLiteral("4.ast"), "record");
    folder.write(QStringLiteral("5.ast"), "");
    folder.write(QStringLiteral("6.ast"), "Bea");
    LineImporter importer;
    const LegacyImportResult r = LegacyHoroscopeImporter::scanDirectory(folder.path(), importer, stubContext());
    // The charts on both sides of the bad files are kept, and the empty file 5.ast gives a chart
    // named 5.
    EXPECT_EQ(names(r), (QStringList{"Anna", "5", "Bea"}));
    EXPECT_EQ(r.problems, (QStringList{"2.ast: a fájl nem tartalmaz felismerhető képletet.", "3.ast: Rossz fájl.",
                                       "4.ast · 1. rekord: rossz", "4.ast: read error"}));
    EXPECT_EQ(r.problemCount, 4); // the record and its file count apart
}

TEST(LegacyHoroscopeImporter, AFolderWithoutTheFormatsFilesFailsWithTheExtension)
{
    FixtureFolder folder;
    folder.write(QStringLiteral("x.szk"), "A");
    LineImporter importer;
    EXPECT_EQ(scanFailure(folder.path(), importer), QStringLiteral("A mappában nem található .AST fájl."));
}

TEST(LegacyHoroscopeImporter, ACancelledScanStopsBetweenFiles)
{
    FixtureFolder folder;
    folder.write(QStringLiteral("1.ast"), "Anna");
    folder.write(QStringLiteral("2.ast"), "Bea");
    LineImporter importer;
    ImportContext context = stubContext();
    // Becomes true as soon as one file has been parsed, so the scan must ask again before the
    // second. It then returns the charts read so far, where a cancelled save throws.
    context.cancelled = [&] { return !importer.parsed.isEmpty(); };
    const LegacyImportResult r = LegacyHoroscopeImporter::scanDirectory(folder.path(), importer, context);
    EXPECT_EQ(names(r), QStringList{"Anna"});
}

TEST(ImportFileUtils, AFileAboveTheCapIsNeverReadWhole)
{
    FixtureFolder folder;
    const QString path = folder.write(QStringLiteral("big.ast"), "x");
    // A sparse file: its size is what counts, nothing is written or read.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // One byte above the cap is the smallest size that must be refused.
    ASSERT_TRUE(f.resize(ImportFileUtils::kMaxFileBytes + 1));
    f.close();
    try {
        ImportFileUtils::readFile(path);
        // FAIL returns from the test and does not throw, so the catch below cannot swallow it.
        FAIL() << "read a file above the cap";
    } catch (const std::exception& e) {
        EXPECT_EQ(shortImportError(e), QStringLiteral("A fájl nagyobb 256 MiB-nál, ezért nem olvasható be."));
    }
}

TEST(LegacyHoroscopeImporter, TheRegistryKeepsItsOrder)
{
    QStringList shown;
    for (const HoroscopeFormatImporter* f : LegacyHoroscopeImporter::formats())
        shown << f->displayName();
    // Stops the test here if the list is empty, because first() needs an element.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("Astrologos4free"));
    // A missing name has index -1. Astrologos4free is at 0, so the comparison fails as well when
    // Regiomontanus is not registered at all.
    EXPECT_LT(shown.indexOf(QStringLiteral("Astrologos4free")), shown.indexOf(QStringLiteral("Regiomontanus")));
    EXPECT_EQ(LegacyHoroscopeImporter::formats().first()->fileRequirements().size(), 1);
    EXPECT_EQ(LegacyHoroscopeImporter::formats().first()->fileRequirements().first().extension, QStringLiteral("ast"));
}
