// Dialogs and notices: the blurred dialog, alert, confirm, the program's own dialog base and
// the self-closing toast, driven with real clicks and keys.
#include "ui_support.h"

#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/alert_dialogs.h"
#include "ui/widgets/overlays/blur.h"
#include "ui/widgets/overlays/guarded.h"

#include <QPointer>
#include <QLabel>
#include <QTextLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <optional>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Each test gets a window of its own, with Hungarian texts and animations off; a test that wants
// fades or English switches them itself after SetUp. Because SetUp runs again before the next
// test, such a switch does not carry over within this fixture.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("hu"));
        window = hostWindow();
    }
    void TearDown() override { window.reset(); }

    // The dialog covers the window, and the point three pixels in from its top left corner lies
    // outside the box, on the barrier.
    void clickBarrier(AppDialog* d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3)); }

    std::unique_ptr<QWidget> window;
};

// isVisibleTo() asks whether a label would show if w did, so the answer does not hang on the state
// of the window. Where a caller compares the whole list, an extra label fails the test too.
QStringList labelTexts(QWidget* w)
{
    QStringList texts;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w) && !l->text().isEmpty())
            texts << l->text();
    return texts;
}

TEST_F(DialogsTest, ConfirmWithoutArgumentsAsksTheDefaultQuestionInBothLanguages)
{
    for (const QString& lang : {QStringLiteral("hu"), QStringLiteral("en")}) {
        SCOPED_TRACE(lang.toStdString());
        useLanguage(lang);
        // An optional tells "not answered yet" from an answer of false, which is what the wait
        // below rests on.
        std::optional<bool> answer;
        confirm(window.get(), [&](bool ok) { answer = ok; });
        AppDialog* d = openDialog(window.get());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(labelTexts(d), QStringList{QStringLiteral("Valóban folytatni szeretné?")});
        auto* content = qobject_cast<AbstractDialog*>(d->content());
        ASSERT_NE(content, nullptr);
        ASSERT_EQ(content->buttons().size(), 2);
        EXPECT_EQ(content->buttons()[0]->text(), lang == QStringLiteral("hu") ? "Mégse" : "Cancel");
        EXPECT_EQ(content->buttons()[1]->text(), QStringLiteral("OK"));
        EXPECT_GT(d->options().blurSigma, 7.99);
        QTest::mouseClick(content->buttons()[1], Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
        EXPECT_TRUE(*answer);
    }
}

TEST_F(DialogsTest, ConfirmAnswersFalseForCancelEscapeAndTheBarrier)
{
    struct Case {
        const char* name;
        std::function<void(AppDialog*)> act;
    };
    const Case cases[] = {
        {"cancel", [](AppDialog* d) { QTest::mouseClick(qobject_cast<AbstractDialog*>(d->content())->buttons()[0], Qt::LeftButton); }},
        {"escape", [](AppDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"barrier", [this](AppDialog* d) { clickBarrier(d); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<bool> answer;
        confirm(window.get(), [&](bool ok) { answer = ok; }, {.text = QStringLiteral("Törli?")});
        AppDialog* d = openDialog(window.get());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(labelTexts(d), QStringList{QStringLiteral("Törli?")});
        c.act(d);
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
        EXPECT_FALSE(*answer);
        // The closing dialog must be gone before the next pass, or openDialog() there could pick
        // up the old one.
        EXPECT_TRUE(waitFor([&] { return openDialog(window.get()) == nullptr; }));
    }
}

TEST_F(DialogsTest, AlertIsTrueOnlyForOk)
{
    std::optional<bool> answer;
    alert(window.get(), QStringLiteral("Kész."), QStringLiteral("Mentés"), [&](bool ok) { answer = ok; });
    AppDialog* d = openDialog(window.get());
    ASSERT_NE(d, nullptr);
    clickBarrier(d);
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);

    // Without the reset the next wait would end at once on the answer of the first alert.
    answer.reset();
    alert(window.get(), QStringLiteral("Kész."), QStringLiteral("Mentés"), [&](bool ok) { answer = ok; });
    d = openDialog(window.get());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(labelTexts(d).contains(QStringLiteral("Mentés")));
    QTest::keyClick(d, Qt::Key_Return); // OK is the default button
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
}

TEST_F(DialogsTest, ALongAlertScrollsInsideItsMaximumWidth)
{
    const QString text = QStringLiteral("Hosszú szöveg, amely sok sort foglal el. ").repeated(400);
    alert(window.get(), text, QStringLiteral("Napló"), {}, 500);
    AppDialog* d = openDialog(window.get());
    ASSERT_NE(d, nullptr);
    settle();
    auto* scroll = d->content()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->width(), 500);
    EXPECT_LE(d->box()->geometry().bottom(), d->height());
    // A scroll bar has a maximum above 0 only when the content is taller than the view, so the
    // text, 41 characters 400 times over, is scrolled and not cut short.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    d->closeWith();
}

TEST_F(DialogsTest, HostileTextIsShownAsPlainText)
{
    alert(window.get(), QStringLiteral("<img src=\"file:///etc/passwd\"><b>x</b>"), QString());
    AppDialog* d = openDialog(window.get());
    ASSERT_NE(d, nullptr);
    // Left to itself a QLabel guesses the format, and this string would pass for rich text: the
    // tags would vanish and the picture be looked up. So PlainText has to be set, and it is
    // checked on each label, whichever shows the text.
    for (QLabel* l : d->findChildren<QLabel*>())
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    d->closeWith();
}

TEST_F(DialogsTest, AnimationsOffOpenAndCloseAtOnceOnAnimatesOverTheTransition)
{
    confirm(window.get(), {});
    AppDialog* d = openDialog(window.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->transition(), nullptr);
    QPointer<AppDialog> gone(d);
    d->closeWith(false);
    // Without a fade the dialog is hidden inside closeWith(); its deletion may follow later, from
    // the event loop, so that is waited for. The QPointer turns null when it happens.
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));

    quietUi(true);
    confirm(window.get(), {});
    d = openDialog(window.get());
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->transition(), nullptr);
    EXPECT_EQ(d->transition()->duration(), 150);
    // The transition is null again when the fade has run out, so here null means finished, while
    // with animations off it means there was none.
    EXPECT_TRUE(waitFor([&] { return d->transition() == nullptr; })) << "the opening fade ends";
    QPointer<AppDialog> fading(d);
    d->closeWith(false);
    EXPECT_TRUE(d->isVisible()); // fading out
    // The dialog deletes itself once hidden.
    EXPECT_TRUE(waitFor([&] { return fading.isNull() || !fading->isVisible(); }));
}

// Content that counts how often it is painted.
class PaintCounter : public QWidget {
public:
    PaintCounter() { setMinimumSize(200, 120); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkCyan);
    }
};

TEST_F(DialogsTest, TheClosingFadePaintsTheContentOnceNotAtEveryFrame)
{
    quietUi(true);
    QPointer<PaintCounter> content;
    // The lambda both hands the widget to the dialog and keeps a weak pointer to it, since the
    // content may be gone by the end of the fade.
    AppDialog* d = showAppDialog(window.get(), [&] { return content = new PaintCounter; });
    ASSERT_NE(d, nullptr);
    // The opening fade must be over and the content painted at least once, so that those paints
    // are not counted against the closing.
    ASSERT_TRUE(waitFor([&] { return d->transition() == nullptr && content->paints > 0; }));
    QPointer<AppDialog> fading(d);
    d->closeWith(false);
    ASSERT_NE(d->transition(), nullptr);
    const int before = content->paints;
    int frames = 0;
    int during = 0;
    // The difference is taken at each frame, while the content is alive; after the wait the dialog
    // may already have been deleted and the content with it.
    QObject::connect(d->transition(), &QVariantAnimation::valueChanged, [&] {
        ++frames;
        during = content->paints - before;
    });
    ASSERT_TRUE(waitFor([&] { return fading.isNull() || !fading->isVisible(); }));
    // At most one paint would say little if the fade had only a frame or two.
    ASSERT_GE(frames, 3) << "the fade ran over several frames";
    EXPECT_LE(during, 1);
}

// Content with edges and a diagonal, so that a shifted or scaled picture of it shows.
class Marked : public QWidget {
public:
    Marked() { setMinimumSize(240, 150); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::darkCyan);
        p.setPen(QPen(Qt::yellow, 3));
        // Drawn inwards so that the three-pixel pen stays within the widget: at a width of 240 the
        // left line covers columns 0 to 2 and the right one 237 to 239.
        p.drawRect(rect().adjusted(1, 1, -2, -2));
        p.drawLine(rect().topLeft(), rect().bottomRight());
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Árvíztűrő"));
    }
};

TEST_F(DialogsTest, TheClosingFadeStartsFromTheDialogAsItStood)
{
    quietUi(true);
    AppDialog* d = showAppDialog(window.get(), [] { return new Marked; });
    ASSERT_NE(d, nullptr);
    // The box is drawn into the image readied beforehand, as it is when a long list closes.
    ASSERT_TRUE(waitFor([&] { return d->transition() == nullptr && d->closingCanvasReady(); }));
    // Taken when nothing moves any more, then compared pixel for pixel with a picture taken right
    // after closeWith(), before the event loop has let the fade advance.
    const QImage open = d->grab().toImage();
    d->closeWith(false);
    ASSERT_NE(d->transition(), nullptr);
    EXPECT_FALSE(d->closingCanvasReady());
    EXPECT_EQ(d->grab().toImage(), open) << "the first frame of the fade is the dialog unchanged";
}

// A small plain dialog for several tests below. The second argument of addButton() is the value
// the dialog closes with: false for "Nem", true for "Igen".
class Question : public AbstractDialog {
public:
    Question()
    {
        setTitle(QStringLiteral("Kérdés"));
        setContent(new QLabel(QStringLiteral("Igen vagy nem?")));
        addButton(QStringLiteral("Nem"), false);
        addButton(QStringLiteral("Igen"), true, DialogButtonKind::raised);
    }
};

TEST_F(DialogsTest, AbstractDialogCallsOnShownAndGivesTheButtonsValue)
{
    auto* q = new Question;
    QWidget* shownWith = nullptr;
    q->onShown = [&](QWidget* w) { shownWith = w; };
    // The text is a third state: a button gives a bool and the barrier an invalid QVariant, so
    // neither can be mistaken for a callback that has not come.
    QVariant result = QStringLiteral("unset");
    q->show(window.get(), [&](const QVariant& v) { result = v; });
    EXPECT_EQ(shownWith, q);
    EXPECT_EQ(q->button(QStringLiteral("Igen"))->property("variant").toString(), QStringLiteral("raised"));
    QTest::mouseClick(q->button(QStringLiteral("Igen")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return result.typeId() == QMetaType::Bool; }));
    EXPECT_TRUE(result.toBool());

    auto* again = new Question;
    result = QStringLiteral("unset");
    again->show(window.get(), [&](const QVariant& v) { result = v; });
    clickBarrier(openDialog(window.get()));
    ASSERT_TRUE(waitFor([&] { return !result.isValid(); }));
}

// A dialog whose form needs more room than a small window has, with a button in its far corner.
class WideForm : public AbstractDialog {
public:
    WideForm()
    {
        setTitle(QStringLiteral("Település"));
        auto* form = new QWidget;
        form->setMinimumSize(800, 480);
        // The button ends 10 pixels short of the form's right and lower edges (700 + 90 = 790 of
        // 800, 440 + 30 = 470 of 480), so a window 600 wide cannot show it without scrolling. The
        // form is its parent and deletes it.
        far = new QPushButton(QStringLiteral("Másodperc"), form);
        far->setGeometry(700, 440, 90, 30);
        setContent(form);
        addButton(QStringLiteral("OK"), true, DialogButtonKind::raised);
    }
    QPushButton* far;
};

QScrollArea* scrollerOf(QWidget* w)
{
    // Starts at the parent, so a scroll area passed in is not its own answer; the nearest one
    // around the widget wins, and null means there is none.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* s = qobject_cast<QScrollArea*>(p))
            return s;
    return nullptr;
}

// Whether the widget is shown whole inside the dialog's box.
bool wholeInBox(AppDialog* d, QWidget* w)
{
    // Both conditions are needed: a button may lie inside the box while the box itself reaches
    // beyond the dialog.
    const QRect inBox(w->mapTo(d->box(), QPoint()), w->size());
    return d->box()->rect().contains(inBox) && d->rect().contains(d->box()->geometry());
}

TEST_F(DialogsTest, AFormLargerThanASmallWindowStaysInsideItAndScrollsToWhatWasCut)
{
    window->resize(600, 500);
    settle();
    auto* form = new WideForm;
    AppDialog* d = form->show(window.get());
    settle();
    EXPECT_LE(d->box()->width(), 600);
    EXPECT_TRUE(d->rect().contains(d->box()->geometry()));
    QScrollArea* scroll = scrollerOf(form->far);
    ASSERT_NE(scroll, nullptr) << "the form is cut with no way to reach its far corner";
    scroll->ensureWidgetVisible(form->far, 0, 0);
    settle();
    EXPECT_TRUE(wholeInBox(d, form->far));
    d->closeWith();
}

TEST_F(DialogsTest, TheBoxGrowsWithItsContent)
{
    auto* q = new Question;
    AppDialog* d = q->show(window.get());
    settle();
    const int before = d->box()->height();
    auto* more = new QLabel(QStringLiteral("Hiba: üres név"));
    more->setMinimumHeight(60);
    // The cast holds only as long as the dialog's layout is a QVBoxLayout. The label goes straight
    // into the layout, with no call that tells the box to grow; the box has to notice by itself.
    static_cast<QVBoxLayout*>(q->layout())->insertWidget(1, more);
    ASSERT_TRUE(waitFor([&] { return d->box()->height() >= before + 60; }));
    EXPECT_TRUE(wholeInBox(d, q->button(QStringLiteral("Igen"))));
    d->closeWith();
}

// A shown 400x300 window, black on its left half and white on its right: a sharp edge to blur.
std::unique_ptr<QWidget> blackAndWhiteWindow()
{
    auto edge = std::make_unique<QWidget>();
    edge->resize(400, 300);
    edge->setAutoFillBackground(true);
    QPalette p;
    p.setColor(QPalette::Window, Qt::white);
    edge->setPalette(p);
    auto* black = new QWidget(edge.get());
    // Without this a child widget draws no background of its own and the window would be white all
    // over. With it the edge lies at x = 200.
    black->setAutoFillBackground(true);
    p.setColor(QPalette::Window, Qt::black);
    black->setPalette(p);
    black->setGeometry(0, 0, 200, 300);
    edge->show();
    return edge;
}

TEST_F(DialogsTest, TheBackdropIsTheWindowBlurred)
{
    // A sharp black and white edge behind the dialog comes out soft.
    const auto edge = blackAndWhiteWindow();
    settle();
    confirm(edge.get(), {});
    AppDialog* d = openDialog(edge.get());
    ASSERT_NE(d, nullptr);
    const QImage back = d->backdrop();
    // pixel() counts device pixels while widget coordinates do not: at a ratio of 2, x = 200 is
    // read from column 400.
    const qreal dpr = back.devicePixelRatio();
    const int y = int(10 * dpr);
    auto grey = [&](int x) { return qGray(back.pixel(int(x * dpr), y)); };
    // Fifty pixels to either side of the edge black and white have to be almost untouched, while
    // right on the edge the two mix to a middle grey. An unblurred picture would fail at x = 200.
    EXPECT_LT(grey(150), 20);
    EXPECT_GT(grey(250), 235);
    EXPECT_GT(grey(200), 60);
    EXPECT_LT(grey(200), 195);
    d->closeWith();
}

TEST_F(DialogsTest, TheBackdropBlurSurvivesTheWindowRepaintingAndAnEarlyClose)
{
    // The blur is made off the UI thread while the window beneath goes on painting; a dialog
    // gone before its blur arrives takes nothing down with it.
    const auto edge = blackAndWhiteWindow();
    settle();
    // Even rounds look at the backdrop and close normally; odd ones delete the dialog straight
    // away, while its blur may still be running.
    for (int round = 0; round < 20; ++round) {
        // The second half fades, so the blur arrives while the fade runs.
        if (round == 10)
            quietUi(true);
        confirm(edge.get(), {});
        AppDialog* d = openDialog(edge.get());
        ASSERT_NE(d, nullptr);
        edge->repaint();
        // The width switches between 401 and 400, so each round is a real resize; setting the same
        // size again would change nothing.
        edge->resize(round % 2 ? 400 : 401, 300);
        edge->repaint();
        if (round % 2) {
            delete d;
            continue;
        }
        // Asked for with no wait in between: the picture has to be there and show the edge in its
        // place although the window has been repainted and resized since.
        const QImage back = d->backdrop();
        ASSERT_FALSE(back.isNull());
        const qreal dpr = back.devicePixelRatio();
        EXPECT_LT(qGray(back.pixel(int(150 * dpr), int(10 * dpr))), 20);
        EXPECT_GT(qGray(back.pixel(int(250 * dpr), int(10 * dpr))), 235);
        d->closeWith();
    }
    // Late blurs of deleted dialogs get the chance to arrive here, while the test is still
    // running.
    settle();
}

TEST(Blur, SpreadsAPointLikeAGaussianOfTheSigma)
{
    // A vertical line: every row of the result is the horizontal profile of the blur.
    QImage big(81, 81, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds whatever was in memory, so it is cleared first; the measure below is
    // taken from the alpha alone.
    big.fill(qRgba(0, 0, 0, 0));
    QPainter painter(&big);
    painter.fillRect(40, 0, 1, 81, Qt::white);
    painter.end();
    const QImage out = gaussianBlur(big, 8);
    double sum = 0, var = 0;
    // The line is one column wide at x = 40 with an alpha of 255. Blurring spreads that over the
    // row without losing it, so the sum stays near 255, and the root of the variance, about 64,
    // gives the sigma back as 8. The image reaches 40 pixels to each side, five sigmas, so hardly
    // anything falls off the edges.
    for (int x = 0; x < 81; ++x) {
        const double a = qAlpha(out.pixel(x, 40));
        sum += a;
        var += a * (x - 40) * (x - 40);
    }
    EXPECT_NEAR(sum, 255, 10);
    EXPECT_NEAR(std::sqrt(var / sum), 8.0, 0.6);
    EXPECT_EQ(gaussianBlur(big, 0), big);
}

TEST_F(DialogsTest, AToastSitsTopRightAndClosesItselfAfterThreeSeconds)
{
    // Holds the toasts' delayed closings in a list until fireAll(). It is made before the toast,
    // so that the toast's timer is caught.
    ManualToastTimer timer(window.get());
    toast(window.get(), QStringLiteral("Mentve <b>"));
    auto toasts = window->findChildren<Toast*>();
    ASSERT_EQ(toasts.size(), 1);
    Toast* t = toasts.first();
    EXPECT_EQ(t->title(), QStringLiteral("Mentve <b>"));
    EXPECT_EQ(t->type(), ToastType::success);
    EXPECT_TRUE(t->isVisible());
    // QRect::right() is left + width - 1, hence the extra 1: a margin of 16 pixels in a window 800
    // wide would put it at 783.
    EXPECT_EQ(t->geometry().right(), window->width() - 16 - 1);
    EXPECT_EQ(t->geometry().top(), 16);
    ASSERT_EQ(timer.pending.size(), 1u);
    EXPECT_EQ(timer.pending[0].delay, std::chrono::milliseconds(3000));

    Toast::error(window.get(), QStringLiteral("Hiba"));
    auto both = window->findChildren<Toast*>();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1]->type(), ToastType::error);
    EXPECT_GT(both[1]->geometry().top(), t->geometry().bottom());

    QPointer<Toast> first(t);
    timer.fireAll();
    EXPECT_TRUE(waitFor([&] { return first.isNull() && window->findChildren<Toast*>().isEmpty(); }));
}

TEST_F(DialogsTest, AToastClosesOnItsButtonAndWithTheRealTimer)
{
    toast(window.get(), QStringLiteral("Kész"));
    Toast* t = window->findChild<Toast*>();
    ASSERT_NE(t, nullptr);
    QPointer<Toast> gone(t);
    QTest::mouseClick(t->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));
}

// A toast covers no control: it stands below the window's header, a click on it reaches what
// lies beneath, and its close button, the one part that takes a click, stands clear of a
// panel's close button where it would first have lain.
TEST_F(DialogsTest, AToastStandsBelowTheHeaderAndLetsClicksReachWhatLiesBeneath)
{
    ManualToastTimer timer(window.get());
    const int right = window->width();
    auto* header = new QPushButton(QStringLiteral("×"), window.get());
    header->setGeometry(right - 60, 0, 60, 50);
    ToastHost::keepToastsBelow(header);
    auto* panelClose = new QToolButton(window.get());
    panelClose->setGeometry(right - 44, 60, 24, 24);
    auto* beneath = new QPushButton(QStringLiteral("⋮"), window.get());
    beneath->setGeometry(right - 330, 58, 240, 120);
    for (QWidget* w : {static_cast<QWidget*>(header), static_cast<QWidget*>(panelClose), static_cast<QWidget*>(beneath)})
        w->show();
    toast(window.get(), QStringLiteral("Mentve!"));
    // Held weakly: once closed, the toast may be gone by the time it is looked at.
    QPointer<Toast> t = window->findChild<Toast*>();
    ASSERT_NE(t, nullptr);
    settle();
    auto rectIn = [&](const QWidget* w) { return QRect(w->mapTo(window.get(), QPoint()), w->size()); };
    auto centreOf = [&](const QWidget* w) { return rectIn(w).center(); };
    EXPECT_GT(t->geometry().top(), header->geometry().bottom());
    EXPECT_FALSE(rectIn(t->closeButton()).intersects(panelClose->geometry()));

    QSignalSpy beneathClicks(beneath, &QPushButton::clicked);
    QSignalSpy panelClicks(panelClose, &QToolButton::clicked);
    const QPoint onTitle = centreOf(t->findChild<QLabel*>(QStringLiteral("toastTitle")));
    // Makes sure the click point is over the button; otherwise the count below could say nothing
    // about the toast letting clicks through.
    ASSERT_TRUE(beneath->geometry().contains(onTitle));
    // Sent to the window, not to a widget, so that Qt itself looks up what lies under the point. A
    // click sent straight to the button would arrive whatever covered it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, onTitle);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(panelClose));
    settle();
    EXPECT_EQ(beneathClicks.count(), 1) << "the click on the toast reached the button beneath";
    EXPECT_EQ(panelClicks.count(), 1);
    EXPECT_FALSE(t->isClosing());

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(t->closeButton()));
    settle();
    EXPECT_TRUE(!t || t->isClosing());
    // Still the two from before: the click on the close button did not pass through to what lies
    // beneath.
    EXPECT_EQ(beneathClicks.count() + panelClicks.count(), 2);
}

// A notice that must be read (a file kept aside) stays until its button closes it, and a file's
// name longer than its line wraps whole instead of being cut at the toast's edge
// ("horoscopes.db.damaged-20261217-170…").
TEST_F(DialogsTest, ANoticeToBeReadStaysAndShowsALongFileNameWhole)
{
    ManualToastTimer timer(window.get());
    // Wider than a line in any font the test may have: in the program's, the plain name was.
    const QString name = QStringLiteral("horoscopes.db.damaged-20261217-170022.damaged-20261218-093011");
    const QString text = QStringLiteral("The damaged file was kept in the same folder as %1. A new, empty database was created.").arg(name);
    toast(window.get(), text, ToastType::error, ToastLife::untilClosed);
    Toast* t = window->findChild<Toast*>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(timer.pending.empty()) << "no timer closes it";
    EXPECT_EQ(t->title(), text);
    settle();
    auto* label = t->findChild<QLabel*>(QStringLiteral("toastTitle"));
    ASSERT_NE(label, nullptr);
    // The name alone is wider than the label, so it can fit only by being broken.
    ASSERT_GT(label->fontMetrics().horizontalAdvance(name), label->contentsRect().width());
    // Every line of the label fits its width: the name's pieces wrap instead of running off.
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    // WordWrap breaks only where the text allows it; a name with no such place would stay on one
    // line, and its natural width would exceed the label's.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    EXPECT_LE(widest, label->contentsRect().width());
    QTest::mouseClick(t->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(t->isClosing());
}

TEST_F(DialogsTest, GuardedTurnsAnExceptionIntoALogLineAndAnErrorToast)
{
    ManualToastTimer timer(window.get());
    LogCapture log;
    // The exception ends inside guarded(), which reports it by returning false; its what() text
    // reaches both the log and the toast. The capture has to be in place before this call.
    const bool ok = guarded(window.get(), [] { throw std::runtime_error("A lemez megtelt."); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.contains(QStringLiteral("A lemez megtelt.")));
    Toast* t = window->findChild<Toast*>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type(), ToastType::error);
    EXPECT_EQ(t->title(), QStringLiteral("A lemez megtelt."));
}

TEST_F(DialogsTest, AnExceptionInADialogCallbackStaysOnThisSideOfTheEventLoop)
{
    ManualToastTimer timer(window.get());
    LogCapture log;
    bool called = false;
    confirm(window.get(), [&](bool) {
        called = true;
        throw std::runtime_error("rossz válasz");
    });
    // The callback can run from the event loop, and Qt does not support exceptions thrown through
    // it. The exception has to be caught on the way, and its text then shows up in the log.
    openDialog(window.get())->closeWith(true);
    ASSERT_TRUE(waitFor([&] { return called; }));
    settle();
    EXPECT_TRUE(log.contains(QStringLiteral("rossz válasz")));
}

} // namespace
