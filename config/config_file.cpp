/*
 * Finds the user's and the system-wide settings files from the XDG variables, and reads one file
 * into the values of the known names plus a list of problems. Each file is read in two passes. A
 * raw line scan finds each key and its line number, so that bad lines and unknown keys can be
 * reported with their line. QSettings then opens the same file again and does the actual INI
 * parsing, unescaping and section handling. Only the names the caller passes are taken from
 * QSettings; the scanned keys serve only for complaints.
 */
#include "config/config_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace kesvane {

namespace {

// A key as the raw scan spelled it, with the 1-based line it stands on.
struct ScannedKey {
    std::string key; // as QSettings names it: "section/name" outside [General]
    int line = 0;
};

// QSettings reads the values but skips a line without "=" in silence and
// tells no line numbers. This scan of the raw lines finds those lines and
// where each key stands, so that every complaint can name its line. It
// leaves escapes and quoting to QSettings: a key spelled with escapes is
// reported under its raw spelling.
std::vector<ScannedKey> scan_lines(const QByteArray& bytes, const std::string& path,
                                   std::vector<Failure>& problems) {
    std::vector<ScannedKey> keys;
    QString section;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines[i]).trimmed();
        // Only the first line can start with a byte order mark; left in place, it would become
        // part of the first key or section name.
        if (i == 0 && line.startsWith(QChar(0xFEFF))) {
            line = line.mid(1).trimmed();
        }
        // Blank and comment lines are counted too, so the numbers match an editor's; the empty
        // piece after a final newline is skipped as blank.
        const int number = static_cast<int>(i) + 1;
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) {
            problems.push_back(
                {FailureKind::parse,
                 path + ":" + std::to_string(number) + ": 这一行不是“名称 = 值”的形式，已略过",
                 number});
            continue;
        }
        QString key = line.left(equals).trimmed();
        // Keys before any section or under [General] stay bare; "[net]" followed by "host = x"
        // gives "net/host", the spelling QSettings uses.
        if (!section.isEmpty() && section.compare(u"General", Qt::CaseInsensitive) != 0) {
            key = section + u'/' + key;
        }
        keys.push_back({key.toStdString(), number});
    }
    return keys;
}

} // namespace

std::string settings_file_path() {
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME counts; an empty or relative one falls through to HOME.
    if (config_home != nullptr && config_home[0] == '/') {
        return std::string(config_home) + "/kesvane/kesvane.conf";
    }
    const char* home = std::getenv("HOME");
    // The empty path that results is treated by read_settings_file as no file.
    if (home == nullptr || home[0] == '\0') {
        return {};
    }
    return std::string(home) + "/.config/kesvane/kesvane.conf";
}

std::vector<std::string> system_settings_file_paths() {
    std::vector<std::string> paths;
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    // The folders are kept in the variable's order.
    const std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
    size_t start = 0;
    // Using <= lets the piece after the last ':' be read. "/a::/b" gives "/a", "" and "/b", and
    // the empty piece is dropped. "/a:" ends with an empty piece, which is dropped as well.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string folder = list.substr(start, end - start);
        // Relative entries are invalid there and are ignored.
        if (!folder.empty() && folder[0] == '/') {
            paths.push_back(folder + "/kesvane/kesvane.conf");
        }
        start = end + 1;
    }
    return paths;
}

SettingsFile read_settings_file(const std::string& path, std::span<const char* const> known_names) {
    SettingsFile result;
    const QString file_name = QString::fromStdString(path);
    // An empty path and a missing file both give no values and no problem.
    if (path.empty() || !QFileInfo::exists(file_name)) {
        return result;
    }
    QFile file(file_name);
    // A folder is checked before opening, so it is reported in its own words and not as an open
    // error. An unreadable file gives one read problem with code 0 and no values.
    if (QFileInfo(file_name).isDir() || !file.open(QIODevice::ReadOnly)) {
        const std::string why = QFileInfo(file_name).isDir() ? std::string("是一个文件夹")
                                                             : file.errorString().toStdString();
        result.problems.push_back(
            {FailureKind::read, path + ": 无法读取设置文件（" + why + "），其中的设置未使用", 0});
        return result;
    }
    // Problems arrive in this order: malformed lines in line order, then unknown keys in line
    // order.
    const std::vector<ScannedKey> keys = scan_lines(file.readAll(), path, result.problems);
    file.close();

    // The comparison is exact and case sensitive.
    auto known = [&](const std::string& key) {
        return std::any_of(known_names.begin(), known_names.end(),
                           [&](const char* name) { return key == name; });
    };
    for (const ScannedKey& key : keys) {
        // A known key written twice passes here each time and is not reported.
        if (!known(key.key)) {
            result.problems.push_back(
                {FailureKind::parse,
                 path + ":" + std::to_string(key.line) + ": 未知的设置项“" + key.key + "”，已略过",
                 key.line});
        }
    }

    const QSettings settings(file_name, QSettings::IniFormat);
    for (const char* name : known_names) {
        const QVariant value = settings.value(QString::fromUtf8(name));
        // Names absent from the file stay out of `values`, which leaves them to the other layers.
        if (!value.isValid()) {
            continue;
        }
        // An unquoted value with commas comes back as a list.
        const QString text = value.typeId() == QMetaType::QStringList
                                 ? value.toStringList().join(u',')
                                 : value.toString();
        result.values[name] = text.toStdString();
    }
    return result;
}

} // namespace kesvane
