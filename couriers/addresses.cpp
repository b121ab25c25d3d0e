/*
 * Builds the addresses the program fetches or opens by joining base URLs from Config with fixed
 * paths and query strings. Tracking numbers, keys and session values are appended exactly as
 * passed, with no escaping here. The only exception is the Taobao address, which encodes its own
 * site so that it can sit inside a redirect parameter.
 */
#include "couriers/addresses.h"

#include "config/config_values.h"

namespace kesvane {

std::string sto_result_address(const Config& sites, const std::string& number) {
    // The number follows "wen=" unchanged.
    return sites.sto_query_url + "/result.aspx?wen=" + number;
}

std::string sf_result_address(const Config& sites, const std::string& number) {
    // Only the session id and the number vary; every other parameter is fixed text.
    return sites.kuaidi100_wap_url +
           "/wap_result.jsp?rand=36739&id=shunfeng&fromWeb=null&sessionid=" +
           sites.kuaidi100_sessionid + "&postid=" + number + "&sub=%E6%9F%A5%E8%AF%A2";
}

std::string ems_page_address(const Config& sites) {
    return sites.kuaidi100_site_url + "/all/ems.shtml";
}

std::string api_request_address(const Config& sites, const std::string& company_code,
                                const std::string& number) {
    // The key and company code from the catalogue go in as they stand.
    return sites.kuaidi100_api_url + "/api?id=" + sites.kuaidi100_api_key + "&com=" + company_code +
           "&nu=" + number + "&show=2&muti=1&order=desc";
}

std::string welcome_address(const Config& sites) {
    return sites.publisher_site_url + "/soft/welcome.html";
}

std::string version_file_address(const Config& sites) {
    return sites.publisher_site_url + "/soft/updata.gif";
}

std::string taobao_bought_items_address(const Config& sites) {
    std::string encoded_site;
    // Only ':' and '/' are encoded, for example "a:/b" becomes "a%3A%2Fb". That is enough for the
    // site to stand as one redirect_url value.
    for (const char c : sites.taobao_wap_url) {
        if (c == ':') {
            encoded_site += "%3A";
        } else if (c == '/') {
            encoded_site += "%2F";
        } else {
            encoded_site += c;
        }
    }
    // The redirect's own '?', '=' and '&' are already written encoded, so they stay part of
    // redirect_url rather than the outer query.
    return sites.taobao_wap_url + "/login/login.htm?redirect_url=" + encoded_site +
           "%2Ftrade%2Fbought_item_lists.htm%3Fsprefer%3D" + sites.taobao_referrer_tag +
           "%26sid%3D" + sites.taobao_sid + "%26status_id%3D5";
}

} // namespace kesvane
