#include "calc/monthly_ephemeris.h"

#include "calc/ephemeris.h"
#include "core/time/chart_date_time.h"
#include "core/errors.h"
#include "core/num_extension.h"

#include <QPromise>
#include <QTimer>

#include <exception>
#include <memory>

namespace orvelle {

namespace {

struct MonthTask {
    QPromise<QList<EphemerisDay>> promise;
    int year = 0;
    int month = 0;
    int total = 0;
    int next = 1; // the next day to compute
    Ephemeris::Progress progress;
    QList<EphemerisDay> days;
};

void runStretch(const std::shared_ptr<MonthTask>& task)
{
    if (task->promise.isCanceled()) {
        task->promise.finish();
        return;
    }
    try {
        if (task->total == 0) {
            task->total = Ephemeris::daysInMonth(task->year, task->month);
            task->days.reserve(task->total);
        }
        for (;;) {
            const int day = task->next++;
            task->days.append(Ephemeris::calculateDay(task->year, task->month, day));
            if (day % Ephemeris::kDaysPerStretch == 0 || day == task->total) {
                if (task->progress)
                    task->progress(day, task->total);
                break;
            }
        }
        if (task->next > task->total) {
            task->promise.addResult(std::move(task->days));
            task->promise.finish();
            return;
        }
    } catch (...) {
        task->promise.setException(std::current_exception());
        task->promise.finish();
        return;
    }
    QTimer::singleShot(0, [task] { runStretch(task); });
}

} // namespace

const QList<EphemerisColumn>& Ephemeris::columns()
{
    static const QList<EphemerisColumn> list = [] {
        QList<EphemerisColumn> c;
        for (int i = Planet::SUN; i <= Planet::PLUTO; ++i)
            c.append({Planet(Planet::Value(i)), i});
        c.append({Planet::MOON_ASC_NODE, eph::TrueNode});
        c.append({Planet::MOON_ASC_NODE, eph::MeanNode});
        return c;
    }();
    return list;
}

int Ephemeris::daysInMonth(int year, int month)
{
    static constexpr int table[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        throw Error(QStringLiteral("Month out of range: %1").arg(month));
    const int by4 = NumExtension::mod(year, 4);
    const int by100 = NumExtension::mod(year, 100);
    const int by400 = NumExtension::mod(year, 400);
    const bool leap = by4 == 0 && (by100 != 0 || by400 == 0);
    return month == 2 && leap ? 29 : table[month - 1];
}

EphemerisDay Ephemeris::calculateDay(int year, int month, int day)
{
    const double jd = julianDay(year, month, day, 0.0, CalendarType::Gregorian);
    EphemerisDay row;
    row.day = day;
    row.longitudes.reserve(columns().size());
    for (const EphemerisColumn& column : columns())
        row.longitudes.append(NumExtension::normalize(eph::calc(jd, column.body).lon));
    row.siderealTime = eph::siderealTime(jd);
    return row;
}

QFuture<QList<EphemerisDay>> Ephemeris::calculateMonth(int year, int month, Progress progress)
{
    auto task = std::make_shared<MonthTask>();
    task->year = year;
    task->month = month;
    task->progress = std::move(progress);
    QFuture<QList<EphemerisDay>> future = task->promise.future();
    task->promise.start();
    runStretch(task);
    return future;
}

} // namespace orvelle
