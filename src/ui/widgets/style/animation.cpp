/*
 * Gives a duration as plain integer milliseconds, using App::animationDuration only when settings
 * exist.
 */
#include "ui/widgets/style/animation.h"

#include "core/app.h"

namespace orvelle {

int animationMs(std::chrono::milliseconds duration)
{
    if (!App::hasSettings())
        return int(duration.count());
    return int(App::animationDuration(duration).count());
}

} // namespace orvelle
