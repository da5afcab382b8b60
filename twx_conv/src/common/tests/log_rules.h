#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

// Logging rules of this process for a test's own duration (QLoggingCategory's form, one rule a
// line), each scope's over those of the scopes around it; as the last goes, none are left. The
// converter's log is silent in a release build unless rules turn it on: a test that looks for its
// records turns them on here (a capture does, LogCapture), never by what the product logs.
class LogRules {
public:
    explicit LogRules(QString rules) : LogRules(std::move(rules), false) {}
    ~LogRules()
    {
        std::lock_guard lock(mutex());
        if (_converterOn)
            --converterOnCount();
        std::erase(layers(), this);
        apply();
    }
    LogRules(const LogRules&) = delete;
    LogRules& operator=(const LogRules&) = delete;

    // Every level of the converter's log, as a debug build has them, beneath every other rule in
    // force whenever it was set: a test turning one level off keeps it off.
    static LogRules converterLogOn() { return LogRules({}, true); }

private:
    LogRules(QString rules, bool converterOn) : _rules(std::move(rules)), _converterOn(converterOn)
    {
        std::lock_guard lock(mutex());
        if (_converterOn)
            ++converterOnCount();
        else
            layers().push_back(this);
        apply();
    }

    // Later rules win over earlier ones; unchanged rules are not set again (every category is
    // looked at anew then).
    static void apply()
    {
        QStringList rules;
        if (converterOnCount() > 0)
            rules.push_back(QStringLiteral("Twx2Convert.*=true"));
        for (const LogRules* layer : layers())
            rules.push_back(layer->_rules);
        const QString joined = rules.join('\n');
        if (joined == applied())
            return;
        applied() = joined;
        QLoggingCategory::setFilterRules(joined);
    }
    static std::vector<LogRules*>& layers()
    {
        static std::vector<LogRules*> scopes;
        return scopes;
    }
    static int& converterOnCount()
    {
        static int count = 0;
        return count;
    }
    static QString& applied()
    {
        static QString rules;
        return rules;
    }
    static std::mutex& mutex()
    {
        static std::mutex guard;
        return guard;
    }

    const QString _rules;
    const bool _converterOn;
};
