// The save helper writes a chosen name with the export's suffix, whatever the user typed.
#include "ui/ui_support.h"

#include "ui/widgets/controls/save_exported_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Runs SaveExportedFile::save for each table row, with a chooser that answers with a path in a
// temporary folder instead of opening a dialog, then compares the folder's whole file list and the
// written bytes, so a stray second file fails as well.
TEST(SaveExportedFile, AChosenNameLandsWithTheTypesSuffixOnce)
{
    struct Case {
        ExportFileType type;
        const char* chosen;
        const char* lands;
    };
    // Only the type's own suffix counts, in either case: OUT.XLSX stays as it is, while report.pdf
    // saved as xlsx becomes report.pdf.xlsx.
    const Case cases[] = {
        {ExportFileType::xlsx(), "out", "out.xlsx"},
        {ExportFileType::xlsx(), "out.xlsx", "out.xlsx"},
        {ExportFileType::xlsx(), "OUT.XLSX", "OUT.XLSX"},
        {ExportFileType::xlsx(), "report.pdf", "report.pdf.xlsx"},
        {ExportFileType::pdf(), "Ágnes.v2", "Ágnes.v2.pdf"},
        {ExportFileType::pdf(), "Ágnes.pdf", "Ágnes.pdf"},
    };
    auto host = hostWindow();
    ManualToastTimer toasts(host.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Each case needs its own folder, because two of them land on out.xlsx and the whole
        // listing is compared.
        QTemporaryDir dir;
        const SavePathChooser chooser = [&](QWidget*, const QString&, const QString&) {
            return std::optional<QString>(dir.filePath(QString::fromUtf8(c.chosen)));
        };
        EXPECT_TRUE(SaveExportedFile::save(host.get(), [] { return QByteArray("bytes"); }, QStringLiteral("x"), c.type,
                                           {}, chooser));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QString::fromUtf8(c.lands)});
        QFile f(dir.filePath(QString::fromUtf8(c.lands)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("bytes"));
    }
}

} // namespace
