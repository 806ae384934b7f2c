#pragma once
// The place-of-stay dialog of the date-driven frames: the place editor started from a place,
// "Mégse" and "OK". OK hands over the last place the editor reported; when the editor reported
// none, nothing changes. OK is refused while the settlement search shows a text not chosen.
#include "core/places/geo_location.h"
#include "ui/widgets/overlays/abstract_dialog.h"

#include <functional>
#include <optional>

namespace orvelle {

class LocationSelect;

class PlaceOfStayDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit PlaceOfStayDialog(const GeoLocation& start, QWidget* parent = nullptr);
    LocationSelect* editor() const { return m_editor; }
    std::optional<GeoLocation> reported() const { return m_reported; }

    // The confirmed place, only when OK was pressed after a change.
    static AppDialog* select(QWidget* context, const GeoLocation& start,
                             std::function<void(const GeoLocation&)> onConfirmed);

protected:
    AppDialogOptions dialogOptions() const override;

private:
    LocationSelect* m_editor;
    std::optional<GeoLocation> m_reported;
};

} // namespace orvelle
