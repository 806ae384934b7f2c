// A window's picture paged in on a pool thread before its first frame: the frame still comes and
// is whole, with the pool free or taken up, after a size set before the first show, and the
// window may go while its pages are read.
#include "ui_support.h"

#include "ui/widgets/platform/window_picture.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <optional>

using namespace orvelle;
using namespace orvelle::test;

namespace {

const QColor kFill(30, 140, 90);

// A window painted in one colour that pages its picture in as the main window does: when made
// and again for a size set before it first shows.
class PagedWindow : public QWidget {
public:
    explicit PagedWindow(QSize size = {400, 300})
    {
        resize(size);
        create();
        pageInWindowPicture(this);
    }
    int paints = 0;

    // The colour of the window's picture at a point, as last painted.
    QColor shown(QPoint at) const
    {
        const auto* picture = static_cast<const QImage*>(backingStore()->paintDevice());
        return picture->pixelColor(at);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (!testAttribute(Qt::WA_Mapped))
            pageInWindowPicture(this);
    }
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), kFill);
    }
};

// Keeps every free thread of the global pool busy until released.
class BusyPool {
public:
    BusyPool()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        m_count = std::max(0, pool->maxThreadCount() - pool->activeThreadCount());
        for (int i = 0; i < m_count; ++i)
            pool->start([this] {
                m_running.release();
                m_release.acquire();
                m_done.release();
            });
        started = m_running.tryAcquire(m_count, 10000);
    }
    ~BusyPool()
    {
        m_release.release(m_count);
        m_done.acquire(m_count);
    }
    bool started = false;

private:
    int m_count = 0;
    QSemaphore m_running;
    QSemaphore m_release;
    QSemaphore m_done;
};

} // namespace

TEST(WindowPicture, FirstFrameComesWhole)
{
    struct Case {
        bool resizedBeforeShow;
        bool poolBusy;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "resized " << c.resizedBeforeShow << ", pool busy " << c.poolBusy);
        std::optional<BusyPool> busy;
        if (c.poolBusy) {
            busy.emplace();
            ASSERT_TRUE(busy->started);
        }
        PagedWindow window;
        if (c.resizedBeforeShow)
            window.resize(3200, 2400);
        window.show();
        ASSERT_TRUE(waitFor([&] { return window.paints > 0; }));
        const QSize size = window.size();
        for (const QPoint at : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1),
                                QPoint(size.width() / 2, size.height() / 2)})
            EXPECT_EQ(window.shown(at), kFill) << at.x() << "," << at.y();
    }
}

TEST(WindowPicture, WindowGoesWhileItsPagesAreRead)
{
    // Large pictures, replaced and freed while the pool may still read them.
    for (int i = 0; i < 8; ++i) {
        auto window = std::make_unique<PagedWindow>(QSize(2400, 1600));
        window->resize(2000, 1400);
        if (i % 2)
            window->show();
        window.reset();
    }
}
