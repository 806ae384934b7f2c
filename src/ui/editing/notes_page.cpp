/*
 * Shows a chart's note in a rich text editor, with a formatting bar and a bar of chart font
 * letters above it. The constructor loads the stored HTML through preprocessHtml and only then
 * listens for changes. From there each change to the document goes through onChanged, which turns
 * the text back into HTML with noteHtml, puts it in the shared chart and announces the chart, so
 * closing needs no save step. The two bars act on the same editor, which must exist with its final
 * document before they are built and connected.
 */
#include "ui/editing/notes_page.h"

#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "storage/search_codes.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/route_back_button.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/fonts.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <string_view>

namespace orvelle {

namespace {

// A note's document never reads what its HTML points at: images, style sheets or anything
// else named by a path or an address stay unloaded and show as an empty box.
class SealedDocument : public QTextDocument {
public:
    explicit SealedDocument(QObject* parent) : QTextDocument(parent) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        // An image gets one transparent pixel of the type the caller expects. Storing it with
        // addResource lets the document answer the next request for the same name by itself,
        // without coming back here.
        if (type == QTextDocument::ImageResource) {
            QImage blank(1, 1, QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            addResource(type, name, blank);
            return blank;
        }
        addResource(type, name, QByteArray());
        return QByteArray();
    }
};

// The editor's half of the seal: a plain QTextDocument hands a resource it lacks to its parent
// editor, and this one answers with nothing. SealedDocument answers before that step is reached.
class SealedTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;
    QVariant loadResource(int type, const QUrl& name) override
    {
        Q_UNUSED(type);
        Q_UNUSED(name);
        return {};
    }
};

// The content becomes a child of the frame through the layout. The frame itself has no parent
// until the caller adds it to a layout.
QFrame* card(QWidget* content)
{
    auto* frame = new QFrame();
    frame->setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(frame);
    l->setContentsMargins(6, 6, 6, 6);
    l->addWidget(content);
    return frame;
}

// The editor's text size in points, whether its font was set in points or pixels.
double basePointSize(const QTextEdit* e)
{
    const QFont f = e->document()->defaultFont();
    // A font set in pixels reports a point size of -1, so a value above zero means it was set in
    // points.
    if (f.pointSizeF() > 0)
        return f.pointSizeF();
    // 0.75 is 72 points over 96 pixels to the inch: 16 pixels give 12 points. With neither size
    // set, 10 points stand in, so the size factors never multiply zero or a negative number.
    return f.pixelSize() > 0 ? f.pixelSize() * 0.75 : 10.0;
}

QFrame* toolbarSeparator()
{
    auto* line = new QFrame();
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(24);
    return line;
}

} // namespace

void NotesPage::registerPage()
{
    AppRouter::registerPage(QStringLiteral("NotesDialog"), [](const RouteSettings&) -> QWidget* {
        // The cast gives null both when no chart is current and when the current one is not a
        // RadixHoroscope; no page is made then. Otherwise the page shares ownership, so the chart
        // outlives it even if another becomes current.
        const auto chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
        if (!chart)
            return nullptr;
        return new NotesPage(chart);
    });
}

QString NotesPage::preprocessHtml(const QString& html)
{
    // The match stops at the first closing tag. That tag is put back and only the opening one
    // changes, so tags nested inside stay balanced.
    static const QRegularExpression span(QStringLiteral("<span class=\"ql-font-Orvel\">(.*?)</span>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QString out = html;
    // For example, <span class="ql-font-Orvel">a</span> becomes <span style="font-family:
    // Orvel">a</span>, since the editor reads the font from the style and has no rule for the
    // class.
    out.replace(span, QStringLiteral("<span style=\"font-family: Orvel\">\\1</span>"));
    return out;
}

QString NotesPage::noteHtml(const QTextEdit* editor)
{
    // toHtml returns a full page skeleton even for no text. An emptied note must be stored as an
    // empty string, which the constructor takes as nothing to load.
    if (editor->document()->isEmpty())
        return {};
    QString html = editor->toHtml();
    // The body only: the head holds the editor's own defaults.
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"), QRegularExpression::DotMatchesEverythingOption);
    // If no body is found, the whole HTML is kept rather than lost.
    const auto m = body.match(html);
    if (m.hasMatch())
        html = m.captured(1).trimmed();
    // A run in the chart font alone is stored in its short style form.
    static const QRegularExpression glyphRun(QStringLiteral("<span style=\" ?font-family:'%1';\">").arg(Fonts::glyphFamily()));
    // Only a span whose style holds nothing but the family matches: with a size or weight beside
    // it, the text after the family is no longer the closing quote and the span stays as the
    // editor wrote it.
    html.replace(glyphRun, QStringLiteral("<span style=\"font-family: %1\">").arg(Fonts::glyphFamily()));
    return preprocessHtml(html);
}

NotesPage::NotesPage(RadixHoroscopePtr horoscope, QWidget* parent)
    : QWidget(parent), m_horoscope(std::move(horoscope)), m_editor(new SealedTextEdit())
{
    setObjectName(QStringLiteral("notesPage"));
    // The dialog takes all the room its route allows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_editor->setObjectName(QStringLiteral("notesEditor"));
    // Must come before the note is loaded and before contentsChanged is connected, because both
    // work on the document set here. The editor is its parent and deletes it.
    m_editor->setDocument(new SealedDocument(m_editor));
    m_editor->setAcceptRichText(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* title = new QLabel(m_horoscope->name());
    // A name that contains markup is shown as typed, not rendered.
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("notesTitle"));
    QFont tf = title->font();
    tf = FrameSupport::resized(tf, 4);
    tf.setWeight(QFont::Medium);
    title->setFont(tf);
    auto* titleRow = new QHBoxLayout();
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(new RouteBackButton(this, this));
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    layout->addWidget(card(buildToolbar()));
    layout->addWidget(card(buildGlyphButtons()));
    layout->addWidget(m_editor, 1);

    if (!m_horoscope->note.isEmpty()) {
        // While this is set, onChanged returns at once, so filling the editor does not count as an
        // edit.
        m_loading = true;
        m_editor->setHtml(preprocessHtml(m_horoscope->note));
        m_editor->moveCursor(QTextCursor::Start);
        // The history starts at the loaded note, so Undo cannot step back to the empty editor.
        m_editor->document()->clearUndoRedoStacks();
        m_loading = false;
    }
    // Connected after loading, so opening a note does not mark the chart as modified. The signal
    // comes for format changes as well as for text.
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, [this] { guarded(this, [&] { onChanged(); }); });
    // Both filters lead to eventFilter: the editor's sees Escape while the user types, the page's
    // when the page itself has the focus.
    m_editor->installEventFilter(this);
    installEventFilter(this);
    // Focus waits for the next turn of the event loop, when the constructor has returned and its
    // caller has been able to place the page.
    QTimer::singleShot(0, m_editor, [e = QPointer<QTextEdit>(m_editor)] {
        if (e)
            e->setFocus();
    });
}

NotesPage::~NotesPage() = default;

void NotesPage::onChanged()
{
    if (m_loading)
        return;
    // The note and the flag are set before the announcement, so listeners that read the chart find
    // the new text. The whole document is converted again on each change.
    m_horoscope->note = noteHtml(m_editor);
    m_horoscope->isModified = true;
    HoroscopeManager::triggerChanged(m_horoscope);
}

void NotesPage::insert(const QString& glyph)
{
    QTextCursor cursor = m_editor->textCursor();
    // Without a selection this is simply the cursor's position. With one, the glyph goes in front
    // of the selected text instead of replacing it.
    const int at = cursor.selectionStart();
    // A separate cursor does the insertion, so the editor's own selection is only shifted along
    // with its text.
    QTextCursor insertAt(m_editor->document());
    insertAt.setPosition(at);
    QTextCharFormat glyphFormat = insertAt.charFormat();
    glyphFormat.setFontFamilies({Fonts::glyphFamily()});
    insertAt.insertText(glyph, glyphFormat);
    // The cursor goes after the glyph; a selected range is left as it was.
    QTextCursor after(m_editor->document());
    // A one-letter glyph inserted at position 5 puts the cursor at 6.
    after.setPosition(at + int(glyph.size()));
    // Keeps the size, weight and the rest of the surrounding format and changes only the family,
    // so that typing goes on in the text font and not in glyphs.
    QTextCharFormat plain = glyphFormat;
    plain.setFontFamilies(m_editor->document()->defaultFont().families());
    if (!cursor.hasSelection()) {
        after.setCharFormat(plain);
        m_editor->setTextCursor(after);
        m_editor->setCurrentCharFormat(plain);
    }
    m_editor->setFocus();
}

bool NotesPage::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, as only a key event may be read as QKeyEvent.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (Navigator* nav = Navigator::of(this); nav && nav->canPop())
            nav->pop();
        // Escape is consumed even when there is nothing to pop, so it does not reach the editor.
        // The page's members are not touched after pop.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* NotesPage::buildToolbar()
{
    auto* bar = new QWidget();
    auto* flow = new FlowLayout(bar, 4);
    // Makes one button and adds it to the bar. The action is copied into the click handler because
    // clicks come long after this function has returned; for the same reason the actions hold the
    // editor pointer and mergeFormat by value.
    auto button = [&](const QString& name, const QString& text, const QString& tip, auto action, bool bold = false) {
        auto* b = new QToolButton();
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        if (bold) {
            QFont f = b->font();
            f.setBold(true);
            b->setFont(f);
        }
        connect(b, &QToolButton::clicked, this, [this, action] { guarded(this, [&] { action(); }); });
        flow->addWidget(b);
        return b;
    };
    QTextEdit* e = m_editor;
    // Applies only the properties that change sets and leaves the others alone. With no selection
    // it formats the word under a copy of the cursor, so nothing becomes visibly selected, and the
    // editor's current format is updated too, so the next typed text follows.
    auto mergeFormat = [e](const std::function<void(QTextCharFormat&)>& change) {
        QTextCharFormat f;
        change(f);
        QTextCursor c = e->textCursor();
        if (!c.hasSelection())
            c.select(QTextCursor::WordUnderCursor);
        c.mergeCharFormat(f);
        e->mergeCurrentCharFormat(f);
    };

    auto* style = new QComboBox();
    style->setObjectName(QStringLiteral("paragraphStyle"));
    style->addItems({Texts::pick("Normál", "Normal"), Texts::pick("Címsor 1", "Heading 1"), Texts::pick("Címsor 2", "Heading 2"), Texts::pick("Címsor 3", "Heading 3")});
    // activated also fires when the same entry is picked again, so one style can be given to
    // several paragraphs in turn. The index doubles as the heading level, 0 being normal text.
    connect(style, &QComboBox::activated, this, [e](int level) {
        QTextCursor c = e->textCursor();
        QTextBlockFormat bf;
        bf.setHeadingLevel(level);
        c.mergeBlockFormat(bf);
        QTextCharFormat cf;
        static const double sizes[] = {0, 2.0, 1.5, 1.17};
        cf.setFontWeight(level ? QFont::Bold : QFont::Normal);
        // With a base of 10 points the headings become 20, 15 and 11.7 points. Level 0 takes the
        // base size itself, so the leading 0 in the table is never used.
        cf.setFontPointSize(level ? basePointSize(e) * sizes[level] : basePointSize(e));
        c.select(QTextCursor::BlockUnderCursor);
        c.mergeCharFormat(cf);
    });
    flow->addWidget(style);
    flow->addWidget(toolbarSeparator());

    auto* size = new QComboBox();
    size->setObjectName(QStringLiteral("fontSize"));
    size->addItems({Texts::pick("Kicsi", "Small"), Texts::pick("Normál", "Normal"), Texts::pick("Nagy", "Large"), Texts::pick("Óriás", "Huge")});
    size->setCurrentIndex(1);
    connect(size, &QComboBox::activated, this, [e, mergeFormat](int index) {
        // The factors follow the order of the entries: a base of 10 points gives 7.5, 10, 15 and
        // 25. Each is taken from the document's default font, not the current size, so repeated
        // picks do not add up.
        static const double factor[] = {0.75, 1.0, 1.5, 2.5};
        const double pt = basePointSize(e) * factor[index];
        mergeFormat([pt](QTextCharFormat& f) { f.setFontPointSize(pt); });
    });
    flow->addWidget(size);
    button(QStringLiteral("bold"), QStringLiteral("B"), Texts::pick("Félkövér", "Bold"), [e, mergeFormat] {
        // Any weight above normal counts as bold. The format at the cursor decides for the whole
        // selection, so a mixed one ends up uniform.
        const bool on = e->currentCharFormat().fontWeight() > QFont::Normal;
        mergeFormat([on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Normal : QFont::Bold); });
    }, true);
    button(QStringLiteral("italic"), QStringLiteral("I"), Texts::pick("Dőlt", "Italic"), [e, mergeFormat] {
        const bool on = e->currentCharFormat().fontItalic();
        mergeFormat([on](QTextCharFormat& f) { f.setFontItalic(!on); });
    });
    button(QStringLiteral("underline"), QStringLiteral("U"), Texts::pick("Aláhúzott", "Underline"), [e, mergeFormat] {
        const bool on = e->currentCharFormat().fontUnderline();
        mergeFormat([on](QTextCharFormat& f) { f.setFontUnderline(!on); });
    });
    button(QStringLiteral("strike"), QStringLiteral("S"), Texts::pick("Áthúzott", "Strike-through"), [e, mergeFormat] {
        const bool on = e->currentCharFormat().fontStrikeOut();
        mergeFormat([on](QTextCharFormat& f) { f.setFontStrikeOut(!on); });
    });
    auto* align = new QComboBox();
    align->setObjectName(QStringLiteral("alignment"));
    align->addItems({Texts::pick("Balra", "Left"), Texts::pick("Középre", "Centre"), Texts::pick("Jobbra", "Right"), Texts::pick("Sorkizárt", "Justify")});
    connect(align, &QComboBox::activated, this, [e](int i) {
        static const Qt::Alignment a[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        e->setAlignment(a[i]);
    });
    flow->addWidget(align);
    button(QStringLiteral("clearFormat"), QStringLiteral("Tx"), Texts::pick("Formázás törlése", "Clear formatting"), [e] {
        QTextCursor c = e->textCursor();
        // Setting, unlike merging, replaces the whole character format, so links go too and
        // selected glyphs turn back into plain letters. Paragraph settings such as alignment,
        // indent and heading level stay.
        c.setCharFormat(QTextCharFormat());
        e->setCurrentCharFormat(QTextCharFormat());
    });
    flow->addWidget(toolbarSeparator());
    button(QStringLiteral("orderedList"), QStringLiteral("1."), Texts::pick("Számozott lista", "Numbered list"),
           [e] { e->textCursor().createList(QTextListFormat::ListDecimal); });
    button(QStringLiteral("bulletList"), QStringLiteral("•"), Texts::pick("Felsorolás", "Bulleted list"),
           [e] { e->textCursor().createList(QTextListFormat::ListDisc); });
    flow->addWidget(toolbarSeparator());
    button(QStringLiteral("link"), QStringLiteral("URL"), Texts::pick("Hivatkozás", "Link"), [this, e, mergeFormat] {
        bool ok = false;
        const QString url = QInputDialog::getText(this, Texts::pick("Hivatkozás", "Link"), QStringLiteral("URL"), QLineEdit::Normal, {}, &ok);
        if (!ok)
            return;
        // An empty address accepted with OK removes the link and its underline; Cancel has already
        // returned above and changes nothing.
        mergeFormat([url](QTextCharFormat& f) {
            f.setAnchor(!url.isEmpty());
            f.setAnchorHref(url);
            f.setFontUnderline(!url.isEmpty());
        });
    });
    button(QStringLiteral("quote"), QStringLiteral("❝"), Texts::pick("Idézet", "Block quote"), [e] {
        QTextBlockFormat bf = e->textCursor().blockFormat();
        // Both the margin and the mark are needed, so a paragraph that is merely indented is not
        // taken for a quote. One with a margin of 40 and no mark first becomes a quote with margin
        // 20, and the next press brings it to 0.
        const bool quoted = bf.leftMargin() >= 20 && bf.property(QTextFormat::UserProperty).toBool();
        bf.setLeftMargin(quoted ? 0 : 20);
        bf.setProperty(QTextFormat::UserProperty, !quoted);
        // textCursor returns a copy, but edits made through it change the editor's document.
        // Starting from the block's own format keeps its other settings.
        e->textCursor().setBlockFormat(bf);
    });
    flow->addWidget(toolbarSeparator());
    auto* height = new QComboBox();
    height->setObjectName(QStringLiteral("lineHeight"));
    height->addItems({QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("2.0")});
    connect(height, &QComboBox::activated, this, [e](int i) {
        static const double h[] = {100, 150, 200};
        QTextBlockFormat bf;
        // Proportional heights are percentages, so 150 means one and a half lines.
        bf.setLineHeight(h[i], QTextBlockFormat::ProportionalHeight);
        e->textCursor().mergeBlockFormat(bf);
    });
    flow->addWidget(height);
    flow->addWidget(toolbarSeparator());
    button(QStringLiteral("indent"), QStringLiteral("→"), Texts::pick("Behúzás növelése", "Increase indent"), [e] {
        QTextBlockFormat bf = e->textCursor().blockFormat();
        bf.setIndent(bf.indent() + 1);
        e->textCursor().setBlockFormat(bf);
    });
    button(QStringLiteral("outdent"), QStringLiteral("←"), Texts::pick("Behúzás csökkentése", "Decrease indent"), [e] {
        QTextBlockFormat bf = e->textCursor().blockFormat();
        // The indent counts steps, not pixels, and stops at 0.
        bf.setIndent(std::max(0, bf.indent() - 1));
        e->textCursor().setBlockFormat(bf);
    });
    flow->addWidget(toolbarSeparator());
    button(QStringLiteral("undo"), QStringLiteral("↶"), Texts::pick("Visszavonás", "Undo"), [e] { e->undo(); });
    flow->addWidget(toolbarSeparator());
    button(QStringLiteral("redo"), QStringLiteral("↷"), Texts::pick("Újra", "Redo"), [e] { e->redo(); });
    return bar;
}

QWidget* NotesPage::buildGlyphButtons()
{
    auto* bar = new QWidget();
    auto* flow = new FlowLayout(bar, 2);
    QFont glyphFont(Fonts::glyphFamily());
    glyphFont.setPixelSize(18);
    auto add = [&](std::string_view letters) {
        // Each character of the string becomes its own button, named after it: the letter a gives
        // glyph_a.
        for (const char letter : letters) {
            const QChar c = QLatin1Char(letter);
            auto* b = new QToolButton();
            b->setObjectName(QStringLiteral("glyph_") + c);
            b->setText(QString(c));
            b->setFont(glyphFont);
            b->setAutoRaise(true);
            // A click must not take the focus from the editor, where the glyph is about to be
            // inserted.
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QToolButton::clicked, this, [this, c] { guarded(this, [&] { insert(QString(c)); }); });
            flow->addWidget(b);
        }
    };
    // The chart font's letters, as a search condition stores them.
    add(SearchCodes::signs);
    flow->addWidget(toolbarSeparator());
    add(SearchCodes::offeredPlanets);
    flow->addWidget(toolbarSeparator());
    add(SearchCodes::aspects);
    return bar;
}

} // namespace orvelle
