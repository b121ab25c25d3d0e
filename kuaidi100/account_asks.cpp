// The one counter of asks made with the account outside the refresh.
#include "kuaidi100/account_asks.h"

#include <mutex>

namespace kesvane {

namespace {

std::mutex counter_mutex;

AccountAskCounter& counter() {
    static AccountAskCounter set;
    return set;
}

} // namespace

void set_account_ask_counter(AccountAskCounter counter_to_use) {
    const std::lock_guard lock(counter_mutex);
    counter() = std::move(counter_to_use);
}

void count_account_ask(const std::string& company_code, const std::string& gbk_number) {
    AccountAskCounter current;
    {
        const std::lock_guard lock(counter_mutex);
        current = counter();
    }
    if (current) {
        current(company_code, gbk_number);
    }
}

} // namespace kesvane
