// kesvane-standin: serves the stand-in sites on 127.0.0.1 until SIGINT or
// SIGTERM, for the offline demo and for trying the program by hand.
#include "tools/standin/standin_sites.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Used when --port is absent.
constexpr int kDefaultPort = 18080;

void print_usage(std::ostream& out) {
    out << "usage: kesvane-standin [--port N] [--print-env] [--version-reply TEXT] [--log FILE]\n"
           "                       [--log-header NAME]...\n"
           "                       [--captcha-code CODE]\n"
           "  --port N             listen on 127.0.0.1:N (default 18080, 0 = any free port)\n"
           "  --print-env          print export lines for a shell pointing Kesvane here, then "
           "exit\n"
           "  --version-reply TEXT body of /soft/updata.gif (default 1.2)\n"
           "  --log FILE           append one line per request to FILE\n"
           "  --log-header NAME    end each logged line with NAME=value when NAME was sent\n"
           "  --captcha-code CODE  every China Post captcha shows CODE (default: random)\n";
}

// Control bytes would break the one-line-per-request shape of the log.
std::string escaped(const std::string& text) {
    std::string out;
    // Reading bytes as unsigned keeps bytes of 0x80 and above out of the control range, so UTF-8
    // text is copied as is.
    for (unsigned char c : text) {
        if (c == '\\') {
            // Backslash is doubled so a logged "\n" escape can be told from a backslash that was
            // really sent.
            out += "\\\\";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            // "\xHH" plus the terminating zero takes five bytes, well within eight.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The POSIX reentrant form, writing into local rather than a shared static struct.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

bool parse_port(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Rejects empty text, trailing characters such as "80x", negatives and values above 65535; 0
    // passes and means any free port.
    if (end == text || *end != '\0' || value < 0 || value > 65535) {
        return false;
    }
    port = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int port = kDefaultPort;
    bool print_env = false;
    std::string version_reply = "1.2";
    std::string log_path;
    std::vector<std::string> logged_headers;
    std::string captcha_code;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last has none, so it falls through to the usage
        // text and exit code 2.
        const bool has_value = i + 1 < argc;
        if (arg == "--port" && has_value) {
            // The pre-increment consumes the value, so the loop does not read it again as an
            // option.
            if (!parse_port(argv[++i], port)) {
                std::cerr << "kesvane-standin: bad port " << argv[i] << "\n";
                return 2;
            }
        } else if (arg == "--print-env") {
            print_env = true;
        } else if (arg == "--version-reply" && has_value) {
            version_reply = argv[++i];
        } else if (arg == "--log" && has_value) {
            log_path = argv[++i];
        } else if (arg == "--log-header" && has_value) {
            logged_headers.emplace_back(argv[++i]);
        } else if (arg == "--captcha-code" && has_value) {
            captcha_code = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            print_usage(std::cout);
            return 0;
        } else {
            print_usage(std::cerr);
            return 2;
        }
    }

    // Exits before signals are blocked or anything listens; only the port number is used.
    if (print_env) {
        // The library's list, so that the two can never drift apart again.
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        for (const auto& [name, value] : kesvane::standin_environment(base)) {
            std::cout << "export " << name << "=" << value << "\n";
        }
        return 0;
    }

    // Signals are taken by sigwait below, not by whichever thread they hit.
    sigset_t signals;
    // Blocking happens before StandinSites is built or started, so threads it creates inherit the
    // mask and the two signals stay pending until sigwait collects them.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    kesvane::StandinSites sites;
    sites.set_version_reply(version_reply);
    // An empty code is passed on as is; the usage text gives that case as a random captcha.
    sites.set_captcha_code(captcha_code);

    std::ofstream log_file;
    std::mutex log_mutex;
    if (!log_path.empty()) {
        log_file.open(log_path, std::ios::app);
        if (!log_file) {
            std::cerr << "kesvane-standin: cannot open " << log_path << "\n";
            return 1;
        }
        // The sink captures log_file, log_mutex and logged_headers by reference, so it must be
        // removed before main returns and those locals go away.
        sites.log().set_sink([&](const kesvane::LoggedRequest& request) {
            // One lock around the whole line keeps lines from concurrent requests from
            // interleaving.
            std::lock_guard lock(log_mutex);
            log_file << timestamp() << ' ' << request.method << ' ' << escaped(request.target);
            if (!request.body.empty()) {
                log_file << " body=" << escaped(request.body);
            }
            for (const std::string& name : logged_headers) {
                if (request.has_header(name)) {
                    log_file << ' ' << name << '=' << escaped(request.header(name));
                }
            }
            // endl flushes each line, so the file can be followed while the server runs.
            log_file << std::endl;
        });
    }

    if (!sites.start(port)) {
        std::cerr << "kesvane-standin: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cerr << "kesvane-standin: serving " << sites.base_url() << "\n";

    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives; which of the two it was is not used.
    sigwait(&signals, &received);
    // Stopping first, then clearing the sink, means no request can call into the sink once the log
    // locals are destroyed.
    sites.stop();
    sites.log().set_sink(nullptr);
    return 0;
}
