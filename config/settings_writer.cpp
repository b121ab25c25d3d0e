// QSaveFile gives the write-beside-and-rename; the line editing is done on
// the raw text, since QSettings would rewrite the whole file in its own
// order and drop every comment.
#include "config/settings_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <set>
#include <vector>

namespace kesvane {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool is_general_section(const std::string& line) {
    const std::string name = trimmed(line.substr(1, line.size() - 2));
    std::string lower;
    for (const char c : name) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return lower.empty() || lower == "general";
}

} // namespace

std::string settings_value_text(const std::string& value) {
    bool plain = !value.empty();
    for (const unsigned char c : value) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == ':' ||
                          c == '/' || c == '@' || c == '+';
        plain = plain && safe;
    }
    if (plain) {
        return value;
    }
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string apply_settings_changes(const std::string& old_text, const SettingsChanges& changes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < old_text.size()) {
        const size_t end = old_text.find('\n', start);
        lines.push_back(old_text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }

    std::vector<std::string> out;
    std::set<std::string> done;
    bool in_general = true;
    // Where new names go: after the last line of the unnamed/[General] part.
    size_t insert_at = 0;
    bool left_general = false;
    for (const std::string& raw : lines) {
        const std::string line = trimmed(raw);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            in_general = is_general_section(line);
            if (!in_general) {
                left_general = true;
            }
            out.push_back(raw);
            if (in_general) {
                insert_at = out.size();
            }
            continue;
        }
        const size_t equals = line.find('=');
        const bool comment = line.empty() || line[0] == ';' || line[0] == '#';
        if (in_general && !comment && equals != std::string::npos) {
            const std::string key = trimmed(line.substr(0, equals));
            const auto change = changes.find(key);
            if (change != changes.end()) {
                if (!done.contains(key) && change->second) {
                    out.push_back(key + " = " + settings_value_text(*change->second));
                }
                done.insert(key);
                insert_at = out.size();
                continue;
            }
        }
        out.push_back(raw);
        if (in_general && !left_general && !line.empty()) {
            insert_at = out.size();
        }
    }
    std::vector<std::string> added;
    for (const auto& [name, value] : changes) {
        if (!done.contains(name) && value) {
            added.push_back(name + " = " + settings_value_text(*value));
        }
    }
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(insert_at), added.begin(), added.end());

    std::string text;
    for (const std::string& line : out) {
        text += line + "\n";
    }
    return text;
}

Done update_settings_file(const std::string& path, const SettingsChanges& changes) {
    const QString file_name = QString::fromStdString(path);
    if (path.empty()) {
        return Failure{FailureKind::open, "no settings file: HOME is not set", 0};
    }
    const QFileInfo info(file_name);
    if (!QDir().mkpath(info.absolutePath())) {
        return Failure{FailureKind::open, "cannot make the folder of " + path, 0};
    }
    std::string old_text;
    if (info.exists()) {
        QFile old(file_name);
        if (!old.open(QIODevice::ReadOnly)) {
            return Failure{FailureKind::read, path + ": " + old.errorString().toStdString(), 0};
        }
        old_text = old.readAll().toStdString();
    }
    const std::string text = apply_settings_changes(old_text, changes);

    QSaveFile file(file_name);
    if (!file.open(QIODevice::WriteOnly)) {
        return Failure{FailureKind::rewrite, path + ": " + file.errorString().toStdString(), 0};
    }
    // The key may be in it: the owner alone reads it, from the first byte on.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        return Failure{FailureKind::rewrite, path + ": " + file.errorString().toStdString(), 0};
    }
    return {};
}

} // namespace kesvane
