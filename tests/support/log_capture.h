#pragma once
// The one way a test reads the program's log lines. While a LogCapture lives, every line of the
// "orvelle.*" categories that its rules let through (debug lines too, unless the rules say otherwise)
// is kept instead of printed; other messages go on to the handler installed before. A capture whose
// lines nobody reads silences the program.
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>

namespace orvelle::test {

class LogCapture {
public:
    // Rules in QLoggingCategory's form, applied for the capture's life ("" leaves the defaults:
    // no debug lines).
    explicit LogCapture(const QString& rules = QStringLiteral("orvelle.*.debug=true")) : LogCapture(lines, rules) {}
    // The lines are appended to `into` instead, which must outlive the capture.
    explicit LogCapture(QStringList& into, const QString& rules = QStringLiteral("orvelle.*.debug=true"))
        : m_into(&into), m_rules(rules)
    {
        std::lock_guard lock(mutex());
        m_outer = active();
        active() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        QLoggingCategory::setFilterRules(m_rules);
    }

    ~LogCapture()
    {
        std::lock_guard lock(mutex());
        QLoggingCategory::setFilterRules(m_outer ? m_outer->m_rules : QString());
        qInstallMessageHandler(m_previous);
        active() = m_outer;
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Read once the threads that log are done.
    QStringList lines;

    bool contains(const QString& part) const
    {
        for (const QString& l : *m_into)
            if (l.contains(part))
                return true;
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        std::unique_lock lock(mutex());
        LogCapture* capture = active();
        if (!capture)
            return;
        if (context.category && qstrncmp(context.category, "orvelle.", 8) == 0) {
            *capture->m_into << message;
            return;
        }
        const QtMessageHandler next = capture->m_previous;
        lock.unlock();
        next(type, context, message);
    }

    static std::recursive_mutex& mutex()
    {
        static std::recursive_mutex m;
        return m;
    }
    static LogCapture*& active()
    {
        static LogCapture* current = nullptr;
        return current;
    }

    QStringList* m_into;
    QString m_rules;
    LogCapture* m_outer = nullptr;
    QtMessageHandler m_previous = nullptr;
};

} // namespace orvelle::test
