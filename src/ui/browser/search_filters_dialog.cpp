/*
 * Builds the dialog around a filter page and runs its small follow-up dialogs for naming,
 * overwriting and picking saved filters. Edits live in the page's tree and reach the filter map,
 * then the caller's callback, only through OK. Saving goes from the name prompt to a lookup and,
 * if the name is taken, to a question that can lead back to the prompt. Loading goes from a list
 * of stored filters to the page's import. Answers come back as QVariants whose type tells the
 * choices apart, and their handlers hold this dialog through a QPointer because it may be gone by
 * then.
 */
#include "ui/browser/search_filters_dialog.h"

#include "core/text/texts.h"
#include "storage/filters.h"
#include "ui/browser/search_filters_page.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/controls/responsive_buttons.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/themes.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// Used both for the dialog's padding and, counted twice, for the page size worked out in open(),
// so the two stay in step.
constexpr int kSearchDialogInset = 15;

// A plain alert for the dialog's own questions.
class SimpleDialog : public AbstractDialog {
public:
    // The using lines below make addButton and setContent public here, so SearchFiltersDialog can
    // fill such a dialog from outside.
    explicit SimpleDialog(const QString& title) { setTitle(title); }
    using AbstractDialog::addButton;
    using AbstractDialog::setContent;
};

// Plain text format keeps a filter name containing angle brackets from being read as rich text;
// wrapping lets a long message grow downwards.
QLabel* wrappedTextLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

} // namespace

// Anything but a JSON object, null included, is replaced by an empty object, so the page and
// confirm() have a map to work with.
SearchFiltersDialog::SearchFiltersDialog(const Json& filters, OnChanged onChanged, QWidget* parent)
    : AbstractDialog(parent), m_filters(filters.is_object() ? filters : Json::object()), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("searchFiltersDialog"));
    const QColor primary = ThemeData::current().primaryColor;

    auto* titleRow = new QWidget();
    auto* row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* title = wrappedTextLabel(Texts::pick("Részletes keresés", "Detailed search"), titleRow);
    title->setObjectName(QStringLiteral("dialogTitle"));
    // The title gives way to the buttons: its size hint is ignored and it may shrink to 10 pixels,
    // while the stretch of 1 hands it whatever width is left.
    title->setWordWrap(false);
    title->setMinimumWidth(10);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    // The main part loads a saved filter and the extra entry imports. The selected handler takes
    // no argument because there is just one entry; a second one would need its value checked.
    auto* load = new SplitButton(Icons::icon(Icon::open, primary, 18), Texts::pick("Betöltés", "Load"),
                                 [this] { guarded(this, [this] { loadFilter(); }); }, Texts::pick("Importálás", "Import"),
                                 {{Texts::pick("Importálás", "Import"), QStringLiteral("import")}}, Qt::transparent, titleRow);
    load->setObjectName(QStringLiteral("searchLoad"));
    connect(load, &SplitButton::selected, this, [this] { guarded(this, [this] { showImportDialog(); }); });
    auto* save = new SplitButton(Icons::icon(Icon::save, primary, 18), Texts::pick("Mentés", "Save"),
                                 [this] { guarded(this, [this] { saveFilter(); }); }, Texts::pick("Exportálás", "Export"),
                                 {{Texts::pick("Exportálás", "Export"), QStringLiteral("export")}}, Qt::transparent, titleRow);
    save->setObjectName(QStringLiteral("searchSave"));
    connect(save, &SplitButton::selected, this, [this] { guarded(this, [this] { showExportDialog(); }); });
    auto* clear = new ResponsiveTextButton(Icons::icon(Icon::close, primary, 18), Texts::pick("Törlés", "Clear"),
                                           [this] { guarded(this, [this] { reset(); }); }, titleRow);
    clear->setObjectName(QStringLiteral("searchClear"));
    row->addWidget(load);
    row->addWidget(save);
    row->addWidget(clear);
    setTitleWidget(titleRow);

    m_page = new SearchFiltersPage(m_filters);
    m_page->setMaximumSize(800, 600);
    setContent(m_page);

    // Cancel answers with an invalid QVariant and does not go through confirm(), so the callback
    // is not called.
    addButton(Texts::pick("Mégse", "Cancel"), QVariant());
    QPushButton* ok = addButton(QStringLiteral("OK"), [this] { guarded(this, [this] { confirm(); }); },
                                DialogButtonKind::raised);
    ok->setObjectName(QStringLiteral("okButton"));
}

AppDialog* SearchFiltersDialog::open(QWidget* context, const Json& filters, OnChanged onChanged)
{
    auto* dialog = new SearchFiltersDialog(filters, std::move(onChanged));
    // Without a context no minimum is set. Otherwise the page takes the window's size less the
    // padding and a further allowance, kept within 120 to 800 by 80 to 600. A 600 by 500 window
    // gives 522 by 310; one 150 wide gives 120. The upper bounds match the maximum set in the
    // constructor.
    if (const QWidget* window = context ? context->window() : nullptr)
        dialog->m_page->setMinimumSize(std::max(120, std::min(800, window->width() - 2 * kSearchDialogInset - 48)),
                                          std::max(80, std::min(600, window->height() - 2 * kSearchDialogInset - 160)));
    return dialog->show(context);
}

AppDialogOptions SearchFiltersDialog::dialogOptions() const
{
    AppDialogOptions o = AbstractDialog::dialogOptions();
    o.blurSigma = 8;
    o.padding = QMargins(kSearchDialogInset, kSearchDialogInset, kSearchDialogInset, kSearchDialogInset);
    return o;
}

SearchTree& SearchFiltersDialog::tree() { return m_page->tree(); }

void SearchFiltersDialog::reset() { m_page->reset(); }

// The tree is written into m_filters first, since the callback receives that map. Both members are
// read after closeWith, so closing must not destroy the dialog at once.
void SearchFiltersDialog::confirm()
{
    m_page->tree().store(m_filters);
    closeWith(true);
    if (m_onChanged)
        m_onChanged(m_filters);
}

// Reads the stored list anew on each call and returns a copy of the first match, so " Love " finds
// "love".
std::optional<SavedFilter> SearchFiltersDialog::findSavedByName(const QString& name)
{
    const QString target = name.trimmed().toLower();
    for (const SavedFilter& f : Filters::list())
        if (f.name.trimmed().toLower() == target)
            return f;
    return std::nullopt;
}

void SearchFiltersDialog::saveFilter(const QString& initial)
{
    auto* dialog = new SimpleDialog(Texts::pick("Mentés", "Save"));
    dialog->setObjectName(QStringLiteral("filterNameDialog"));
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(box);
    field->setObjectName(QStringLiteral("filterName"));
    field->setPlaceholderText(Texts::pick("Szűrő neve", "Filter name"));
    field->setFixedWidth(400);
    // The initial name, passed when the user comes back from the overwrite question, is selected
    // so that typing replaces it.
    field->setText(initial);
    field->selectAll();
    auto* error = wrappedTextLabel(QString(), box);
    error->setObjectName(QStringLiteral("filterNameError"));
    error->setStyleSheet(QStringLiteral("color: %1").arg(ThemeData::current().colorScheme.error.name()));
    error->hide();
    column->addWidget(field);
    column->addWidget(error);
    dialog->setContent(box);
    // textEdited fires for the user's typing only, so the error goes away as soon as the name is
    // changed.
    QObject::connect(field, &QLineEdit::textEdited, error, &QWidget::hide);
    // Shared by Enter and the Save button. A name of spaces only trims to empty, shows the error
    // and returns before closeWith; otherwise the trimmed name is the result.
    auto submit = [dialog, field, error] {
        const QString name = field->text().trimmed();
        if (name.isEmpty()) {
            error->setText(Texts::pick("Hiba: Nincs szűrőnév", "Error: Filter name is empty"));
            error->show();
            return;
        }
        dialog->closeWith(name);
    };
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);
    dialog->addButton(Texts::pick("Mégse", "Cancel"), QVariant());
    dialog->addButton(Texts::pick("Mentés", "Save"), submit, DialogButtonKind::raised);
    dialog->onShown = [field](QWidget*) { field->setFocus(); };
    QPointer<SearchFiltersDialog> self(this);
    dialog->show(this, [self](const QVariant& result) {
        // Only a string is a name; Cancel's invalid QVariant fails this check and nothing is
        // saved.
        if (self && result.typeId() == QMetaType::QString)
            self->saveAs(result.toString());
    });
}

void SearchFiltersDialog::saveAs(const QString& name)
{
    const QString json = m_page->tree().toJson();
    const std::optional<SavedFilter> saved = findSavedByName(name);
    if (!saved) {
        Filters::save(name, json);
        toast(this, Texts::pick("Szűrő mentve!", "Filter saved!"));
        return;
    }
    auto* question = new SimpleDialog(QStringLiteral("Létező szűrő"));
    question->setObjectName(QStringLiteral("filterExistsDialog"));
    question->setContent(wrappedTextLabel(Texts::pick("A megadott névvel már létezik szűrő: ", "Filter exists: ") + name));
    // Three outcomes: invalid leaves everything as it is, false asks for another name, true
    // overwrites.
    question->addButton(Texts::pick("Mégse", "Cancel"), QVariant());
    question->addButton(Texts::pick("Új név", "New name"), false);
    question->addButton(Texts::pick("Felülírás", "Overwrite"), true, DialogButtonKind::raised);
    QPointer<SearchFiltersDialog> self(this);
    const qint64 id = saved->id;
    question->show(this, [self, name, id](const QVariant& answer) {
        if (!self || answer.typeId() != QMetaType::Bool)
            return;
        if (!answer.toBool()) {
            self->saveFilter(name);
            return;
        }
        // The tree is serialised again when the answer arrives. Only the id and JSON are passed,
        // not the newly typed spelling of the name.
        Filters::update(id, self->m_page->tree().toJson());
        toast(self, Texts::pick("Szűrő mentve!", "Filter saved!"));
    });
}

void SearchFiltersDialog::loadFilter()
{
    const QList<SavedFilter> saved = Filters::list();
    auto* dialog = new SimpleDialog(Texts::pick("Szűrő betöltése", "Load filter"));
    dialog->setObjectName(QStringLiteral("loadFilterDialog"));
    if (saved.isEmpty()) {
        auto* empty = wrappedTextLabel(Texts::pick("Nincsenek elmentett szűrők.", "No saved filters found."));
        empty->setContentsMargins(0, 16, 0, 16);
        empty->setFixedWidth(400);
        dialog->setContent(empty);
    } else {
        auto* list = new QListWidget();
        list->setObjectName(QStringLiteral("savedFilters"));
        list->setFixedWidth(400);
        list->setTextElideMode(Qt::ElideRight);
        for (const SavedFilter& f : saved) {
            auto* item = new QListWidgetItem(f.name, list);
            // The id travels with the row, so the click handler needs neither the row number nor
            // the name.
            item->setData(Qt::UserRole, f.id);
        }
        QObject::connect(list, &QListWidget::itemClicked, dialog,
                         [dialog](QListWidgetItem* item) { dialog->closeWith(item->data(Qt::UserRole)); });
        dialog->setContent(list);
    }
    dialog->addButton(Texts::pick("Mégse", "Cancel"), QVariant());
    QPointer<SearchFiltersDialog> self(this);
    dialog->show(this, [self](const QVariant& id) {
        if (!self || !id.isValid())
            return;
        // The filter is read by id only now, after the choice; an Error from reading or importing
        // it becomes a toast.
        try {
            self->m_page->importJson(Filters::load(id.toLongLong()));
        } catch (const Error& e) {
            toast(self, e.message(), ToastType::error);
        }
    });
}

void SearchFiltersDialog::showExportDialog() { m_page->showExportDialog(); }

void SearchFiltersDialog::showImportDialog() { m_page->showImportDialog(); }

} // namespace orvelle
