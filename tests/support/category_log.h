// The program's log lines of one category, from any thread, recorded while
// the object lives. A test that must know a moment has passed (an answer
// dropped, a failure logged) waits for its line instead of for a while.
#pragma once

#include "tests/support/wait.h"

#include <QLoggingCategory>
#include <QString>

#include <mutex>
#include <string>
#include <vector>

namespace kesvane::testing {

class CategoryLog {
public:
    // `level` is the lowest level recorded: "debug" or "info".
    explicit CategoryLog(const char* category, const char* level = "info") : category_(category) {
        instance() = this;
        QString rules = QString::fromUtf8(category) + QStringLiteral(".info=true");
        if (std::string(level) == "debug") {
            rules +=
                QStringLiteral("\n") + QString::fromUtf8(category) + QStringLiteral(".debug=true");
        }
        QLoggingCategory::setFilterRules(rules);
        previous_ = qInstallMessageHandler(&CategoryLog::handle);
    }
    ~CategoryLog() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        instance() = nullptr;
    }
    CategoryLog(const CategoryLog&) = delete;
    CategoryLog& operator=(const CategoryLog&) = delete;

    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Lines holding `piece`.
    std::vector<std::string> lines_with(const std::string& piece) {
        std::vector<std::string> found;
        for (const std::string& line : lines()) {
            if (line.find(piece) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
    // Runs the event loop until a line holds `piece`.
    bool wait_for(const std::string& piece, int timeout_ms = 30000) {
        return wait_until([&] { return !lines_with(piece).empty(); }, timeout_ms);
    }

private:
    static CategoryLog*& instance() {
        static CategoryLog* log = nullptr;
        return log;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        CategoryLog* log = instance();
        if (log != nullptr && context.category != nullptr && log->category_ == context.category) {
            std::lock_guard lock(log->mutex_);
            log->lines_.push_back(message.toStdString());
        }
    }

    std::string category_;
    QtMessageHandler previous_ = nullptr;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace kesvane::testing
