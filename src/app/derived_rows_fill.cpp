/*
 * Computes the missing search rows of stored charts on a worker thread and shows how far it has
 * come at the foot of the window. The job started by start() reports by messages, and onMessage
 * turns them on the UI side into the counters, the label and the bar. Only a run that reaches its
 * last message sets the doneKey preference, so a cancelled or failed one leaves the work for the
 * next start. The frame may be absent at any time, and whatever touches the label or the bar
 * checks m_frame first.
 */
#include "app/derived_rows_fill.h"

#include "storage/horoscope_store.h"

#include "calc/threads.h"
#include "core/app.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "storage/derived_rows.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>

namespace orvelle {

namespace {

// Charts written in one transaction: the exit's cancel waits for at most one such write.
constexpr qsizetype kChartsPerWrite = 16;

} // namespace

DerivedRowsFill::DerivedRowsFill(QWidget* window, int shownFrom)
    : QObject(window), m_window(window), m_shownFrom(shownFrom)
{
}

DerivedRowsFill::~DerivedRowsFill()
{
    if (m_worker)
        m_worker->stop();
    // The frame is a child of the window, not of this object, so it is deleted here. If the window
    // deleted it first, the QPointer is null and the delete does nothing.
    delete m_frame;
}

void DerivedRowsFill::start()
{
    // A key that is absent reads as false, so a profile without it gets the fill.
    if (m_running || App::keyStorage().value(QString::fromLatin1(doneKey), false).toBool())
        return;
    m_running = true;
    m_worker = new WorkerThread(this);
    connect(m_worker, &WorkerThread::message, this, [this](const WorkerMessage& m) { onMessage(m); });
    m_worker->post([](const WorkerThread::Job& job) {
        // Damage it meets is kept aside and told as any read's; the new file is filled next start.
        HoroscopeStore::checkedRead([&job] {
            const QList<qint64> ids = DerivedRows::missing();
            job.send({QStringLiteral("total"), int(ids.size())});
            int filled = 0;
            // With 40 missing charts the parts are 16, 16 and 8, since mid() stops at the end of
            // the list, and progress reports 16, 32 and 40. With none missing the loop is skipped
            // and done follows total at once.
            for (qsizetype from = 0; from < ids.size(); from += kChartsPerWrite) {
                const QList<qint64> part = ids.mid(from, kChartsPerWrite);
                filled += DerivedRows::fill(part, [&job] { return job.cancelled(); });
                // Returning here sends no done message, so the key stays unset and the charts
                // still missing are found again by the next run.
                if (job.cancelled())
                    return;
                job.send({QStringLiteral("progress"), int(from + part.size())});
            }
            job.send({QStringLiteral("done"), filled});
        });
    });
}

void DerivedRowsFill::onMessage(const WorkerMessage& message)
{
    // Nothing of this may cross the event loop; a failed fill is tried again at the next start.
    try {
        if (message.id == QLatin1String("total")) {
            m_total = message.value.toInt();
            // At the default of 200, a fill of 199 charts runs without a frame; its progress
            // messages still update m_done, and retranslate returns early.
            if (m_total >= m_shownFrom)
                showProgress();
        } else if (message.id == QLatin1String("progress")) {
            m_done = message.value.toInt();
            retranslate();
        } else if (message.id == QLatin1String("done")) {
            qCInfo(lcUi).noquote() << QStringLiteral("Search rows written for %1 stored charts").arg(message.value.toInt());
            // Written before end(), so that whoever listens to finished() already finds the key
            // set.
            App::keyStorage().setValue(QString::fromLatin1(doneKey), true);
            end();
        } else if (message.id == QLatin1String("error")) {
            qCWarning(lcUi).noquote() << QStringLiteral("Search rows of the stored charts not written: ")
                    + message.value.toString();
            end();
        }
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Search rows of the stored charts: ") + QString::fromUtf8(e.what());
        end();
    }
}

void DerivedRowsFill::end()
{
    m_running = false;
    // Takes the label and the bar with it, as they are its children. m_label and m_bar are not
    // reset, which is why m_frame is the one to test.
    delete m_frame;
    if (m_window)
        m_window->removeEventFilter(this);
    emit finished();
}

void DerivedRowsFill::showProgress()
{
    if (!m_window || m_frame)
        return;
    m_frame = new QFrame(m_window);
    m_frame->setObjectName(QStringLiteral("derivedRowsProgress"));
    m_frame->setProperty("role", QStringLiteral("card"));
    // Clicks go through to the page beneath, which stays usable during the fill.
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(m_frame);
    column->setContentsMargins(16, 10, 16, 12);
    column->setSpacing(8);
    m_label = new QLabel(m_frame);
    m_label->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(m_frame);
    m_bar->setTextVisible(false);
    column->addWidget(m_label);
    column->addWidget(m_bar);
    m_window->installEventFilter(this);
    retranslate();
    m_frame->show();
    m_frame->raise();
}

void DerivedRowsFill::retranslate()
{
    if (!m_frame)
        return;
    const QString done = NumExtension::format(m_done);
    const QString total = NumExtension::format(m_total);
    m_label->setText(Texts::pick("A részletes keresés előkészítése: ", "Preparing the detailed search: ") + done
                     + QStringLiteral(" / ") + Texts::counted(m_total, total, QStringLiteral("képlet"),
                                                              QStringLiteral("chart"), QStringLiteral("charts")));
    // A range of 0 to 0 would turn the bar into a busy indicator, hence the upper end of at least
    // 1.
    m_bar->setRange(0, std::max(1, m_total));
    m_bar->setValue(m_done);
    place();
}

void DerivedRowsFill::place()
{
    if (!m_frame || !m_window)
        return;
    // In a window 1000 wide the frame is 420 wide and starts at x = 290; in one 300 wide it is
    // 268. Below 32 the difference is negative and the next line makes it 0.
    const int width = std::min(420, m_window->width() - 32);
    m_frame->setFixedWidth(std::max(0, width));
    m_frame->adjustSize();
    m_frame->move((m_window->width() - m_frame->width()) / 2, m_window->height() - m_frame->height() - 24);
    m_frame->raise();
}

bool DerivedRowsFill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && m_frame) {
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::LanguageChange)
            retranslate();
    }
    // The base filter returns false, so the window still handles the resize or the language change
    // itself.
    return QObject::eventFilter(watched, event);
}

} // namespace orvelle
