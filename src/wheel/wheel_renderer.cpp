#include "wheel/wheel_renderer.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "calc/threads.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

namespace orvelle::WheelRenderer {

void runRasterWork(const std::function<void()>& work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    TaskGroup group(pool);
    group.run(work);
    group.wait();
}

void render(AstrogramPainter& painter, QImage& image, const QTransform& transform)
{
    runRasterWork([&] {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setTransform(transform);
        painter.paint(p, QSizeF(painter.width(), painter.height()));
    });
}

QTransform fit(const AstrogramPainter& painter, const QSizeF& size, double margin)
{
    const double w = painter.width() + 2 * margin, h = painter.height() + 2 * margin;
    const double scale = std::min(size.width() / w, size.height() / h);
    QTransform t;
    t.translate((size.width() - w * scale) / 2 + margin * scale, (size.height() - h * scale) / 2 + margin * scale);
    t.scale(scale, scale);
    return t;
}

} // namespace orvelle::WheelRenderer
