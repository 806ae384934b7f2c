/*
 * Lets the user edit the "tags" entry of a filter map. The constructor takes a copy of the map and
 * passes its tag texts to the page, which holds the selection from then on. Clear empties only
 * that selection, and the map stays as it was until confirm() reads the page back. open() builds
 * the dialog and sizes its page before showing it.
 */
#include "ui/browser/tags_filter_dialog.h"

#include "core/text/texts.h"
#include "ui/browser/tags_filter_page.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/responsive_buttons.h"
#include "wheel/themes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvelle {

namespace {

constexpr int kTagsDialogInset = 15;

// Tolerates a malformed map: a missing or non-array entry gives an empty list, and items that are
// not texts are skipped, so ["a", 3, "b"] gives "a" and "b".
QStringList tagsOf(const Json& filters)
{
    QStringList tags;
    if (!filters.is_object())
        return tags;
    const auto it = filters.find("tags");
    if (it == filters.end() || !it->is_array())
        return tags;
    for (const Json& tag : *it)
        if (tag.is_string())
            tags.append(QString::fromStdString(tag.get<std::string>()));
    return tags;
}

} // namespace

// A map that is not an object is replaced by an empty one, so that confirm() can set a key in it
// by name.
TagsFilterDialog::TagsFilterDialog(const Json& filters, OnChanged onChanged, QWidget* parent)
    : AbstractDialog(parent), m_filters(filters.is_object() ? filters : Json::object()), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("tagsFilterDialog"));
    auto* titleRow = new QWidget();
    auto* row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(titleRow);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setText(Texts::pick(QStringLiteral("Címkék"), QStringLiteral("Tags")));
    title->setMinimumWidth(10);
    // The title gives up its width first, down to 10 pixels, which leaves the room to the Clear
    // button.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    // The page is created further down; the handler looks up m_page only when clicked, by which
    // time it is set.
    m_clear = new ResponsiveTextButton(Icons::icon(Icon::close, ThemeData::current().primaryColor, 18),
                                       Texts::pick(QStringLiteral("Törlés"), QStringLiteral("Clear")),
                                       [this] { guarded(this, [this] { m_page->reset(); }); }, titleRow);
    m_clear->setObjectName(QStringLiteral("tagsClear"));
    row->addWidget(m_clear);
    setTitleWidget(titleRow);

    m_page = new TagsFilterPage(tagsOf(m_filters));
    m_page->setMaximumSize(640, 480);
    setContent(m_page);

    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    m_ok = addButton(QStringLiteral("OK"), true, DialogButtonKind::raised);
    m_ok->setObjectName(QStringLiteral("okButton"));
    // Drops the click handling the button came with, so that confirm() alone decides when the
    // dialog closes.
    disconnect(m_ok, &QPushButton::clicked, nullptr, nullptr);
    connect(m_ok, &QPushButton::clicked, this, [this] { guarded(this, [this] { confirm(); }); });
}

AppDialog* TagsFilterDialog::open(QWidget* context, const Json& filters, OnChanged onChanged)
{
    auto* dialog = new TagsFilterDialog(filters, std::move(onChanged));
    // As wide as the window allows, up to 640 by 480.
    if (const QWidget* window = context ? context->window() : nullptr) {
        // A window 500 wide gives 500 - 30 - 48 = 422; one 150 wide would give 72 and is raised to
        // 120.
        const int width = std::min(640, window->width() - 2 * kTagsDialogInset - 48);
        const int height = std::min(480, window->height() - 2 * kTagsDialogInset - 160);
        dialog->page()->setMinimumSize(std::max(120, width), std::max(80, height));
    }
    return dialog->show(context);
}

AppDialogOptions TagsFilterDialog::dialogOptions() const
{
    AppDialogOptions o = AbstractDialog::dialogOptions();
    o.blurSigma = 8;
    o.padding = QMargins(kTagsDialogInset, kTagsDialogInset, kTagsDialogInset, kTagsDialogInset);
    return o;
}

void TagsFilterDialog::confirm()
{
    // An empty selection is written as an empty array, not by removing the key. The map's other
    // keys pass through unchanged, and the callback runs after the dialog is told to close.
    Json tags = Json::array();
    for (const QString& tag : m_page->selected())
        tags.push_back(tag.toStdString());
    m_filters["tags"] = std::move(tags);
    closeWith(true);
    if (m_onChanged)
        m_onChanged(m_filters);
}

} // namespace orvelle
