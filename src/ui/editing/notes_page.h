#pragma once
// The chart notes editor: the note of a radix chart as rich text with a formatting toolbar and
// the chart-font glyph buttons. Every change is written into the chart at once as HTML and
// marks it modified. A note never reaches outside the program: images and other resources it
// names are not read.
#include "storage/horoscope.h"

#include <QWidget>

class QTextEdit;

namespace orvelle {

class NotesPage : public QWidget {
    Q_OBJECT
public:
    explicit NotesPage(RadixHoroscopePtr horoscope, QWidget* parent = nullptr);
    ~NotesPage() override;

    // Makes the "/notes" route show this page for the current radix chart.
    static void registerPage();

    // Rewrites chart-font runs written by class into the style form the note stores.
    static QString preprocessHtml(const QString& html);
    // The body of an editor document as the stored note.
    static QString noteHtml(const QTextEdit* editor);

    // Inserts a glyph at the start of the selection, in the chart font; typing goes on in the
    // normal font.
    void insert(const QString& glyph);

    QTextEdit* editor() const { return m_editor; }
    const RadixHoroscopePtr& horoscope() const { return m_horoscope; }

    // The dialog around it is at most 1024 wide and takes most of the window's height.
    QSize sizeHint() const override { return {1024, 760}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onChanged();
    QWidget* buildToolbar();
    QWidget* buildGlyphButtons();

    RadixHoroscopePtr m_horoscope;
    QTextEdit* m_editor;
    bool m_loading = false;
};

} // namespace orvelle
