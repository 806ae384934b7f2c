#include "ui/widgets/platform/window_picture.h"

#include <QBackingStore>
#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

namespace orvelle {

void pageInWindowPicture(QWidget* window)
{
#ifdef MADV_POPULATE_WRITE
    QBackingStore* store = window->backingStore();
    if (!store || window->size().isEmpty())
        return;
    if (store->size() != window->size())
        store->resize(window->size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* image = static_cast<const QImage*>(device);
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<quintptr>(image->constBits());
    const quintptr begin = (start + page - 1) & ~(page - 1);
    const quintptr end = (start + quintptr(image->sizeInBytes())) & ~(page - 1);
    if (end <= begin)
        return;
    // Should the picture be replaced meanwhile, populating a range that is gone or reused is
    // harmless: it fails, or faults in pages without touching what they hold.
    QThreadPool::globalInstance()->start(
        [begin, end] { madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE); });
#else
    Q_UNUSED(window);
#endif
}

} // namespace orvelle
