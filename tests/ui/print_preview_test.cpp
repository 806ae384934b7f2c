// The print preview screen driven with real clicks: the narrow rule of the Print button, the
// page chosen for a chart, a pair and a wheel with an outer chart, and Save, Print and Share
// read back from the files they write.
#include "support/print_fixtures.h"
#include "ui/ui_support.h"

#include "io/printing/pdf_blocks.h"
#include "online/orvel_api_provider.h"
#include "online/user.h"
#include "support/fake_http_server.h"
#include "storage/horoscope_manager.h"
#include "ui/print/print_preview_screen.h"
#include "ui/widgets/platform/desktop_opener.h"
#include "ui/widgets/controls/save_exported_file.h"
#include "wheel/astrogram_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSettings>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;
using orvelle::test::FakeHttpServer;

namespace {

// Stands in for the desktop: a file to be opened is only noted down, and success is reported, so
// Share runs to its end without starting another program.
class RecordingOpener : public DesktopOpener {
public:
    explicit RecordingOpener(QStringList* opened) : m_opened(opened) {}
    bool openFile(const QString& path) override
    {
        m_opened->append(path);
        return true;
    }

private:
    // Borrowed, not owned. A new opener is made for each request, so the list has to live outside
    // it, in the fixture, for a test to read it afterwards.
    QStringList* m_opened;
};

// Each test gets one radix chart, a controller showing it and fakes for the outside world. A test
// changes the members, opens the screen, clicks, then reads the toasts, the opened paths or the
// written file.
class PrintPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        chart = computedChart(QStringLiteral("Ágnes"), ChartDateTime(1980, 6, 26, 18, 30));
        // Both pointers share one chart, so renaming it through chart also changes what the
        // controller is given. A test that assigns a new chart has to assign current again.
        current = chart;
        controller.setResult(chart->result);
        controller.setType(AstrogramType::radix);
    }

    // The screen's fakes, reading the fixture's members when they are called.
    PrintPreviewServices services()
    {
        // An unset std::function throws when called, so each wrapper checks first. With nothing
        // set, the chooser returns no path and the print dialog returns false, which are the same
        // answers as a cancel.
        return {.chooser = [this](QWidget* context, const QString& title, const QString& name) {
                    return choosePath ? choosePath(context, title, name) : std::nullopt;
                },
                .printDialog = [this](QPrinter& printer, QWidget* context) {
                    return printDialog ? printDialog(printer, context) : false;
                },
                .opener = [this] { return std::make_unique<RecordingOpener>(&opened); },
                .author = [this] { return author; }};
    }

    // The screen filling a shown window of the width, its page built.
    PrintPreviewScreen* open(int width = 1000)
    {
        // Replacing host destroys the window before it along with its screen, so a pointer from an
        // earlier open() must not be used after this.
        host = hostWindow(width, 800);
        // The timer is attached to each new window, because toasts appear in the window the screen
        // belongs to.
        toasts.attach(host.get());
        // The window is the screen's parent and deletes it, so callers get a plain pointer they
        // must not delete.
        auto* screen = new PrintPreviewScreen(host.get(), &controller, services());
        screen->resize(host->size());
        screen->show();
        // The page is built after the constructor returns, so document() is null at first. Callers
        // dereference it straight away and rely on this wait. It is an EXPECT because a gtest
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(waitFor([&] { return screen->document() != nullptr; }, 60000));
        return screen;
    }

    // Reads the fixture's host, so open() has to have run first. Tests that keep a window of their
    // own in a local variable cannot use it.
    QStringList toastTitles() const
    {
        QStringList titles;
        for (Toast* t : host->findChildren<Toast*>())
            titles << t->title();
        return titles;
    }

    ManualToastTimer toasts;
    // The controller asks for the chart through this lambda, so assigning current is enough to
    // change the answer it gets next.
    AstrogramController controller{[this] { return current; }};
    RadixHoroscopePtr chart;
    HoroscopePtr current;
    // Declared after the controller, so it is destroyed before it: the screen holds a pointer to
    // the controller and must go first.
    std::unique_ptr<QWidget> host;
    QStringList opened;
    QTemporaryDir dir;
    // Where the screen's Save goes, whether and where it prints, and the signed-in name.
    SavePathChooser choosePath;
    std::function<bool(QPrinter&, QWidget*)> printDialog;
    QString author;
};

} // namespace

TEST_F(PrintPreview, PrintButtonFloatsUpTo650WideAndSitsInTheBarAbove)
{
    // The two widths on either side of the limit: 650 still counts as narrow, 651 no longer does.
    for (int width : {650, 651}) {
        SCOPED_TRACE(width);
        // This local hides the fixture's host, and each width gets a fresh window that is gone at
        // the end of its pass.
        auto host = hostWindow(width, 700);
        auto* screen = new PrintPreviewScreen(host.get(), &controller, services());
        screen->resize(host->size());
        screen->show();
        settle();
        const bool narrow = width <= 650;
        EXPECT_EQ(screen->floatingPrintButton()->isVisible(), narrow);
        EXPECT_EQ(screen->printButton()->isVisible(), !narrow);
        EXPECT_TRUE(screen->shareButton()->isVisible());
        EXPECT_TRUE(screen->saveButton()->isVisible());
        int dialogs = 0;
        // The comma counts the call and then returns false, so the dialog is seen to open but
        // nothing is printed.
        printDialog = [&](QPrinter&, QWidget*) { return ++dialogs, false; };
        QTest::mouseClick(narrow ? screen->floatingPrintButton() : screen->printButton(), Qt::LeftButton);
        // settle() does not promise that the page is built. Without a document the click must open
        // no dialog, with one it must open exactly one.
        EXPECT_EQ(dialogs, screen->document() ? 1 : 0);
        // Crosses the limit from the other side: the window of 650 grows to 900 and the one of 651
        // shrinks to 600, so the visible button has to swap in both passes.
        host->resize(narrow ? 900 : 600, 700);
        settle();
        EXPECT_EQ(screen->floatingPrintButton()->isVisible(), !narrow) << "the rule follows the window";
    }
}

TEST_F(PrintPreview, SaveWritesThePdfAndSaysSoOnlyAfterThePathIsChosen)
{
    author = QStringLiteral("Kovács Éva");
    PrintPreviewScreen* screen = open();
    EXPECT_EQ(screen->filename(), QStringLiteral("Ágnes.pdf"));
    EXPECT_EQ(screen->document()->page().blocks.size(), 11) << "the radix page";

    // Cancelled: no file, no toast.
    QString asked;
    choosePath = [&](QWidget*, const QString& title, const QString& name) -> std::optional<QString> {
        // Title and proposed name are joined with a bar so that one comparison checks both, and an
        // empty string would show that the chooser was never asked.
        asked = title + QLatin1Char('|') + name;
        return std::nullopt;
    };
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    EXPECT_EQ(asked, QStringLiteral("Válassza ki a kimeneteli fájlt:|Ágnes.pdf"));
    EXPECT_TRUE(toastTitles().isEmpty());

    // A folder that does not exist: an error toast and nothing written.
    const QString bad = dir.filePath(QStringLiteral("missing/Ágnes.pdf"));
    choosePath = [&](QWidget*, const QString&, const QString&) { return std::optional<QString>(bad); };
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(bad));
    // Exactly one toast is waiting: the cancelled save before added none and the failed one added
    // its error.
    ASSERT_EQ(toasts.pending.size(), 1u);
    EXPECT_FALSE(toastTitles().contains(QStringLiteral("Mentve!")));
    // Lets the error toast run out, so the next step starts without it.
    toasts.fireAll();
    settle();

    // A name typed without the suffix still lands as a PDF file.
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    choosePath = [&](QWidget*, const QString&, const QString&) {
        return std::optional<QString>(dir.filePath(QStringLiteral("out")));
    };
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(toastTitles().contains(QStringLiteral("Mentve!")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto fields = pdfInfoFields(f.readAll());
    EXPECT_EQ(fields.value(QStringLiteral("Title")), QStringLiteral("Ágnes"));
    EXPECT_EQ(fields.value(QStringLiteral("Author")), QStringLiteral("Kovács Éva"));
    EXPECT_TRUE(fields.value(QStringLiteral("Creator")).startsWith(QStringLiteral("Orvelle v")));
}

TEST_F(PrintPreview, PrintToAFilePrinterKeepsTheWindowWheelsThemeAndSaysPrinted)
{
    controller.painter()->setTheme(DarkTheme::of().themeData);
    PrintPreviewScreen* screen = open();
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QString jobName;
    printDialog = [&](QPrinter& printer, QWidget*) {
        // The name is read before the output is redirected, which shows that the screen had named
        // the job by the time the dialog opened.
        jobName = printer.docName();
        // The fake dialog turns the printer into a PDF writer, so the printed page can be read
        // back without a real device.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
    // The language changes after the page is built and before the click, so the toast has to take
    // its wording at the time of printing.
    useLanguage(QStringLiteral("en"));
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    EXPECT_EQ(jobName, QStringLiteral("Ágnes.pdf"));
    EXPECT_TRUE(toastTitles().contains(QStringLiteral("Printed!")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_EQ(pdfInfoFields(pdf).value(QStringLiteral("Pages")), QStringLiteral("1"));
    // Finding the label with pdftotext shows that the page holds it as real text and not only as
    // drawn shapes.
    EXPECT_TRUE(popplerOutput(QStringLiteral("pdftotext"), pdf).contains(QStringLiteral("ARMC: ")));
    // Printing must leave the painter of the window's wheel as it was: still dark and still
    // drawing its background.
    EXPECT_EQ(controller.painter()->themeData.brightness(), Brightness::dark);
    EXPECT_TRUE(controller.painter()->drawBackground);

    // A dialog cancelled prints nothing and says nothing.
    toasts.fireAll();
    settle();
    printDialog = [](QPrinter&, QWidget*) { return false; };
    QTest::mouseClick(screen->printButton(), Qt::LeftButton);
    EXPECT_TRUE(toasts.pending.empty());
}

TEST_F(PrintPreview, ShareHandsAPrivateCopyToTheDesktop)
{
    chart->setName(QStringLiteral("   "));
    PrintPreviewScreen* screen = open();
    // A name of spaces only gives no usable file name, so the screen falls back to chart.pdf,
    // while the document's title keeps the name unchanged.
    EXPECT_EQ(screen->filename(), QStringLiteral("chart.pdf"));
    EXPECT_EQ(screen->document()->info().title, QStringLiteral("   "));
    QTest::mouseClick(screen->shareButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("/chart.pdf")));
    // The check is on the folder, not the file: neither the group nor other users may have the
    // read bit on it.
    EXPECT_EQ(QFileInfo(QFileInfo(opened.first()).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    QFile f(opened.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    EXPECT_TRUE(toasts.pending.empty()) << "no toast follows a share";
}

// Names come from imported files and the sync service: neither Share nor Save leaves its folder.
TEST_F(PrintPreview, AHostileChartNameStaysInsideTheFolderOfShareAndSave)
{
    chart->setName(QStringLiteral("../../escaped-share"));
    PrintPreviewScreen* screen = open();
    QTest::mouseClick(screen->shareButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    const QFileInfo shared(opened.first());
    EXPECT_TRUE(shared.isFile());
    // cleanPath resolves dots and doubled slashes, so a path equal to its cleaned form contains no
    // ".." step.
    EXPECT_EQ(QDir::cleanPath(opened.first()), opened.first()) << "no step out of the folder";
    EXPECT_FALSE(shared.fileName().startsWith(QLatin1Char('.')));
    const QDir shareFolder = shared.absoluteDir();
    QDir up = shareFolder;
    // Two levels up is where the raw name would lead: from /a/b, "../../escaped-share.pdf" ends at
    // /escaped-share.pdf.
    ASSERT_TRUE(up.cdUp() && up.cdUp());
    EXPECT_FALSE(QFileInfo::exists(up.filePath(QStringLiteral("escaped-share.pdf"))));

    QString proposed;
    choosePath = [&](QWidget*, const QString&, const QString& name) -> std::optional<QString> {
        proposed = name;
        // The proposed name is joined to the folder unchecked, so a step upwards left in it would
        // put the file elsewhere and the listing below would miss it.
        return QDir(dir.path()).filePath(name);
    };
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(proposed.isEmpty());
    EXPECT_FALSE(proposed.contains(QLatin1Char('/')) || proposed.startsWith(QLatin1Char('.'))) << proposed.toStdString();
    // The folder must hold this one file and nothing else. QDir::Files leaves out hidden files, so
    // a name with a leading dot would fail here as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{proposed});
}

TEST_F(PrintPreview, PairsAndOuterChartsGetThePairPage)
{
    auto partner = computedChart(QStringLiteral("Béla"), ChartDateTime(1978, 2, 3, 7, 15));
    // A pair.
    current = std::make_shared<SynastryHoroscope>(*chart, *partner);
    controller.setOuterResult(partner->result);
    controller.setType(AstrogramType::synastry);
    {
        PrintPreviewScreen* screen = open();
        EXPECT_EQ(screen->document()->page().blocks.size(), 6);
        EXPECT_EQ(screen->document()->info().title, current->name());
        // Closes the first screen before the controller is switched to the next chart, so it never
        // sees the half-changed state.
        host.reset();
    }
    // A chart drawn with an outer chart: the right-hand data belong to a copy named by the title.
    current = chart;
    // A copy, so that clearing its title leaves the partner's own result alone. With no title in
    // the result, the heading has to come from the controller.
    CalculationResult transit = *partner->result;
    transit.title.reset();
    controller.setOuterResult(transit);
    controller.setTitle(QStringLiteral("Tranzit"));
    controller.setType(AstrogramType::synastry);
    PrintPreviewScreen* screen = open();
    const auto& blocks = screen->document()->page().blocks;
    ASSERT_EQ(blocks.size(), 6);
    const auto* right = dynamic_cast<const PdfSynastryHoroscopeData*>(blocks.at(2).block.get());
    ASSERT_TRUE(right);
    EXPECT_EQ(right->lines().first().text(), QStringLiteral("Tranzit"));
    // The second line carries the partner's date, 3 February 1978, in the Hungarian order, so the
    // data are the outer chart's and only the heading is new.
    EXPECT_TRUE(right->lines().at(1).text().startsWith(QStringLiteral("1978. 02. 03.")));
}

TEST_F(PrintPreview, ClosedBeforeTheBuildKeepsNothingAndSaysNothing)
{
    auto host = hostWindow(1000, 800);
    // The screen is made with its default services. QPointer turns null once the screen is
    // deleted.
    QPointer<PrintPreviewScreen> screen = new PrintPreviewScreen(host.get(), &controller);
    // Deleted before the event loop runs again, so whatever the constructor queued finds the
    // screen gone when settle() runs it.
    delete screen.data();
    settle();
    EXPECT_TRUE(host->findChildren<Toast*>().isEmpty());
    EXPECT_TRUE(toasts.pending.empty());
}

TEST_F(PrintPreview, TheAuthorIsTheNameOfTheAccountSignedIn)
{
    ensureKeyStorage();
    FakeHttpServer service;
    service.setReply({200, R"({"result":{"code":0},"id":7,"name":"Kiss Anna","token":"t"})"});
    // Points the API at the local fake server, so the sign-in is a real request with a canned
    // reply.
    App::keyStorage().setValue(OrvelApiConfig::hostKey, service.url().toString());
    std::optional<bool> known;
    User::authenticate(QStringLiteral("anna@x.hu"), QStringLiteral("pw"), [&](bool k) { known = k; }, {});
    ASSERT_TRUE(waitFor([&] { return known.has_value(); }));
    // Removed before the result is asserted, so a refused sign-in does not leave the fake address
    // in the settings.
    App::keyStorage().remove(OrvelApiConfig::hostKey);
    ASSERT_TRUE(*known);

    // The screen as the route makes it: no author handed in.
    PrintPreviewServices own = services();
    // An empty function, unlike the fixture's lambda that returns an empty name, makes the screen
    // find the author itself from the signed-in user.
    own.author = {};
    const QString path = dir.filePath(QStringLiteral("anna.pdf"));
    own.chooser = [&](QWidget*, const QString&, const QString&) { return std::optional<QString>(path); };
    host = hostWindow(1000, 800);
    auto* screen = new PrintPreviewScreen(host.get(), &controller, std::move(own));
    screen->show();
    ASSERT_TRUE(waitFor([&] { return screen->document() != nullptr; }, 60000));
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    // The user is held in static fields that outlive the test, so they are cleared before the file
    // check, which may return early.
    User::id = 0;
    User::name.clear();
    User::token.clear();
    User::email.clear();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdfInfoFields(f.readAll()).value(QStringLiteral("Author")), QStringLiteral("Kiss Anna"));
}

namespace {

// The dark pixels of the image within the columns and rows.
int inkIn(const QImage& image, int fromColumn, int toColumn, int fromRow, int toRow)
{
    // Both ends of each range are included and cut to the image, so a caller may pass the height
    // as the last row. A range that lies outside counts as 0.
    int count = 0;
    for (int x = std::max(0, fromColumn); x <= std::min(toColumn, image.width() - 1); ++x)
        for (int y = std::max(0, fromRow); y <= std::min(toRow, image.height() - 1); ++y)
            count += qGray(image.pixel(x, y)) < 160;
    return count;
}

} // namespace

TEST_F(PrintPreview, ThePreviewShowsTheHeadersRightColumnWholeAsThePageHoldsIt)
{
    useLanguage(QStringLiteral("en"));
    RadixHoroscope::Options o;
    o.name = QStringLiteral("Sydney");
    // Longitude comes first, and south is negative. The fractions give the minutes checked below:
    // 0.2 × 60 = 12 and 0.8666667 × 60 = 52.
    o.location = GeoLocation(QStringLiteral("Sydney"), GeoPosition(151.2, -33.8666667), QStringLiteral("Australia"),
                             QStringLiteral("Australia/Sydney"), 36000);
    chart = std::make_shared<RadixHoroscope>(ChartDateTime(1980, 6, 26, 18, 30), o);
    chart->result = Calc::radixFromHoroscope(chart->chartFields());
    current = chart;
    controller.setResult(chart->result);
    PrintPreviewScreen* screen = open(1600);
    const PdfPage& page = screen->document()->page();
    // The index of the location block in the page, with -1 meaning not found. The cast below is
    // sound because the loop has already tested the type.
    int column = -1;
    for (int i = 0; i < page.blocks.size(); ++i)
        if (std::dynamic_pointer_cast<PdfLocationData>(page.blocks[i].block))
            column = i;
    ASSERT_GE(column, 0);
    const auto* location = static_cast<const PdfLocationData*>(page.blocks[column].block.get());
    const PdfLine& coordinates = location->lines().at(2);
    ASSERT_EQ(coordinates.text(), QStringLiteral("S 33° 52' - E 151° 12'"));

    // The page seen closely, whole across, its top in sight.
    QPrintPreviewWidget* preview = screen->preview();
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview->setZoomFactor(4);
    preview->resize(3600, 1000);
    settle();
    auto* view = preview->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    view->verticalScrollBar()->setValue(0);
    settle();
    const QImage seen = preview->grab().toImage();
    // The white sheet on the grey desk: its edges along a row of its top margin.
    const int row = [&] {
        // Walks down the middle of the image to the first pure white pixel, the sheet's top edge,
        // then goes 5 rows further to be clear of it.
        for (int y = 0; y < seen.height(); ++y)
            if (seen.pixelColor(seen.width() / 2, y) == Qt::white)
                return y + 5;
        return -1;
    }();
    ASSERT_GE(row, 0);
    int left = 0;
    while (left < seen.width() && seen.pixelColor(left, row) != Qt::white)
        ++left;
    int right = seen.width() - 1;
    while (right > left && seen.pixelColor(right, row) != Qt::white)
        --right;
    // Image pixels per page unit. Both edge pixels belong to the sheet, hence the + 1: edges at
    // 100 and 2099 make 2000 pixels.
    const double scale = (right - left + 1) / PdfPageFormat::width;
    // Takes back the 5 rows added above, giving the sheet's top edge.
    const int top = row - 5;
    // The block's rectangle is measured from inside the margins, so it is moved by one margin each
    // way to count from the sheet's corner.
    const QRectF rect = page.rectOf(column).translated(PdfPageFormat::margin, PdfPageFormat::margin);
    const double lineTop = rect.top() + location->lines().at(0).height() + location->lines().at(1).height();

    // The minute mark that ends the coordinates, as the page holds it (the line alone, drawn at
    // the same scale) and as the preview shows it: the columns of its ink, counted from the
    // line's end, left of which a blank column parts it from the minutes.
    QImage held(int(std::ceil(coordinates.width() * scale)) + 8, int(std::ceil(coordinates.height() * scale)),
                QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so without the fill the ink count would be meaningless.
    held.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&held);
        p.scale(scale, scale);
        coordinates.paint(p, 0, 0);
    }
    const int heldEnd = int(std::lround(coordinates.width() * scale));
    // Starts in the 8 spare columns, in case ink reaches past the line's measured width, and moves
    // left to the first column with ink. The next loop then widens the run until it meets a blank
    // column.
    int markRight = held.width() - 1;
    while (markRight > 0 && inkIn(held, markRight, markRight, 0, held.height()) == 0)
        --markRight;
    int markLeft = markRight;
    while (markLeft > 0 && inkIn(held, markLeft - 1, markLeft - 1, 0, held.height()) > 0)
        --markLeft;
    const int heldInk = inkIn(held, markLeft, markRight, 0, held.height());
    ASSERT_GT(heldInk, 0);
    // In the preview, the last run of ink of the line's band, found the same way.
    const int end = left + int(std::lround(rect.right() * scale));
    // The band is 2 rows taller at each end to allow for rounding in the scale.
    const int bandTop = top + int(lineTop * scale) - 2;
    const int bandBottom = top + int((lineTop + coordinates.height()) * scale) + 2;
    // Searches from 6 columns right of the expected end to 40 left of it. With end at 2000 that is
    // 2006 down to 1960, so a mark cut off altogether does not send the search across the whole
    // line.
    int shownRight = end + 6;
    while (shownRight > end - 40 && inkIn(seen, shownRight, shownRight, bandTop, bandBottom) == 0)
        --shownRight;
    int shownLeft = shownRight;
    while (shownLeft > 0 && inkIn(seen, shownLeft - 1, shownLeft - 1, bandTop, bandBottom) > 0)
        --shownLeft;
    const int shownInk = inkIn(seen, shownLeft, shownRight, bandTop, bandBottom);
    // The mark may stop short of the line's end by its own gap plus 3 pixels. With heldEnd 500 and
    // markRight 497 the gap is 3, so shownRight must be at least end - 6.
    EXPECT_GE(shownRight, end - (heldEnd - markRight) - 3) << "the line ends where the page ends it";
    // A run more than 2 columns wider than the mark is something else, such as a digit left last
    // after the mark was cut away.
    EXPECT_LE(shownRight - shownLeft, markRight - markLeft + 2) << "the last ink is the mark";
    // Four fifths of the ink is enough, since smoothing differs between the two drawings: a mark
    // of 50 dark pixels needs 40.
    EXPECT_GE(shownInk, heldInk * 8 / 10) << "the mark shown whole: " << shownInk << " of " << heldInk;
    useLanguage(QStringLiteral("hu"));
}
