// What a look at a tracking number suggests: the couriers of the check list
// it may belong to, couriers the list does not have, and whether the number
// looks mistyped. The window ticks the rows and names the others in a hint.
#pragma once

#include <string>
#include <vector>

namespace kesvane {

struct CourierSuggestion {
    // Catalogue rows, the likeliest first, none twice.
    std::vector<int> rows;
    // Names (GBK) of couriers the number may belong to that have no row:
    // the hint names them, nothing can be ticked for them. None twice.
    std::vector<std::string> unlisted;
    // The number has a shape with a check digit and the digit does not fit
    // (the window says 单号校验位不符，请核对); then nothing is suggested.
    bool mistyped = false;

    bool empty() const { return rows.empty() && unlisted.empty() && !mistyped; }
};

} // namespace kesvane
