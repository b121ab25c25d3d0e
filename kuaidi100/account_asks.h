// Asks made with the account outside the saved list's refresh (a query
// through the account, the account check) count against the service's
// limits like the refresh's own. The program says once, at its start, where
// they are counted; until then, and in tests that set nothing, they are not.
#pragma once

#include <functional>
#include <string>

namespace kesvane {

// Called on the exchange's thread just before the ask is sent, with the
// courier's code and the number as sent (GBK). It must be safe to call from
// any thread.
using AccountAskCounter =
    std::function<void(const std::string& company_code, const std::string& gbk_number)>;

void set_account_ask_counter(AccountAskCounter counter);
void count_account_ask(const std::string& company_code, const std::string& gbk_number);

} // namespace kesvane
