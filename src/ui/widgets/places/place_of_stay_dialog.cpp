/*
 * Wraps the place editor in a dialog that hands a place over only after a change confirmed with
 * OK. The editor's changed signal is recorded twice: in the dialog, to decide OK's result, and by
 * select() in shared storage that outlives the dialog. OK closes with true when something was
 * reported, and select() calls its receiver on that result alone.
 */
#include "ui/widgets/places/place_of_stay_dialog.h"

#include "core/text/texts.h"
#include "ui/widgets/places/location_select.h"

#include <QPushButton>
#include <QScrollArea>

namespace orvelle {

PlaceOfStayDialog::PlaceOfStayDialog(const GeoLocation& start, QWidget* parent)
    : AbstractDialog(parent), m_editor(new LocationSelect(start, true, true))
{
    setObjectName(QStringLiteral("placeOfStayDialog"));
    auto* scroll = new PlaceEditorScroll();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    scroll->setWidgetResizable(true);
    // The editor was made without a parent; from here the scroll area owns it.
    scroll->setWidget(m_editor);
    scroll->setMinimumWidth(420);
    scroll->setMinimumHeight(160);
    setContent(scroll);
    connect(m_editor, &LocationSelect::changed, this, [this](const GeoLocation& l) { m_reported = l; });
    addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    QPushButton* ok = addButton(QStringLiteral("OK"), QVariant(), DialogButtonKind::raised);
    // Removes every handler of the click, so the one below alone decides whether the dialog
    // closes.
    disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
    // A typed text names no place: the place taken last is not handed over in its stead.
    connect(ok, &QPushButton::clicked, this, [this] {
        // When the text is refused the dialog stays open. OK without any change closes with false.
        if (m_editor->refuseTyped())
            closeWith(QVariant(m_reported.has_value()));
    });
}

AppDialogOptions PlaceOfStayDialog::dialogOptions() const
{
    AppDialogOptions o = AbstractDialog::dialogOptions();
    // At most 600 by 520, and never more than the given size: 500 by 900 allows 500 by 520.
    o.maxSize = [](const QSize& w) { return QSize(std::min(600, w.width()), std::min(400 + 120, w.height())); };
    return o;
}

AppDialog* PlaceOfStayDialog::select(QWidget* context, const GeoLocation& start,
                                     std::function<void(const GeoLocation&)> onConfirmed)
{
    auto* dialog = new PlaceOfStayDialog(start);
    // The place is taken while the dialog's content still exists.
    auto reported = std::make_shared<std::optional<GeoLocation>>();
    QObject::connect(dialog->editor(), &LocationSelect::changed, dialog,
                     [reported](const GeoLocation& l) { *reported = l; });
    return dialog->show(context, [reported, onConfirmed = std::move(onConfirmed)](const QVariant& v) {
        // Cancel closes with an invalid value, which stops here along with OK's false.
        if (v.isValid() && v.toBool() && *reported && onConfirmed)
            onConfirmed(**reported);
    });
}

} // namespace orvelle
