#include "kuaidi100/poll_request.h"

#include "text/gbk_codec.h"
#include "text/gbk_text.h"
#include "net/http_exchange.h"

#include <QCryptographicHash>
#include <nlohmann/json.hpp>

namespace kesvane {

PollService poll_service(const Settings& settings) {
    return PollService{settings.text.kuaidi100_poll_url, settings.account};
}

std::string poll_query_address(const PollService& service) {
    return service.url + "/poll/query.do";
}

std::string poll_param(std::string_view company_code, std::string_view gbk_number,
                       std::string_view phone) {
    nlohmann::json param = nlohmann::json::object();
    param["com"] = ascii_lower(company_code);
    param["num"] = gbk_to_utf8(gbk_number);
    if (!phone.empty()) {
        param["phone"] = std::string(phone);
    }
    // "com" sorts before "num" and "num" before "phone", which is the order
    // kuaidi100's examples use.
    return param.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string poll_sign(std::string_view param, std::string_view key, std::string_view customer) {
    std::string text;
    text.reserve(param.size() + key.size() + customer.size());
    text.append(param).append(key).append(customer);
    // Qt Core is loaded with the program anyway; OpenSSL's libcrypto would be
    // one more large library to load before the window appears.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Md5);
    return digest.toHex().toUpper().toStdString();
}

std::string poll_form_body(std::string_view company_code, std::string_view gbk_number,
                           const PollAccount& account, std::string_view phone) {
    const std::string param = poll_param(company_code, gbk_number, phone);
    return "customer=" + escape_form_value(account.customer) +
           "&sign=" + escape_form_value(poll_sign(param, account.key, account.customer)) +
           "&param=" + escape_form_value(param);
}

} // namespace kesvane
