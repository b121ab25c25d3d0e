// Numbers pasted into the batch add window, one line each: a number alone,
// or number, courier and note separated by a tab, a comma or blanks (a
// column or rows copied from a spreadsheet). Each line is read into a
// number with its courier: the one the line names, else what the number's
// shape says for certain. No widgets; texts are GBK.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kesvane {

// One paste adds at most this many lines; those past it are left out.
inline constexpr int kBatchMaxLines = 500;

enum class BatchProblem {
    none,
    not_a_number,    // the first field holds more than letters, digits and '-'
    too_short,       // fewer than kBatchMinNumber characters
    too_long,        // more than the number field's 20
    unknown_courier, // the line names a courier the program does not know
    mistyped,        // an S10 number whose check digit does not fit
    already_saved,   // a saved record has this number
    repeated,        // an earlier line has this number
};

inline constexpr std::size_t kBatchMinNumber = 5;
inline constexpr std::size_t kBatchMaxNumber = 20;

// Where a line's courier came from.
enum class CourierFrom {
    line,  // named on the line
    rules, // the number's shape
    none,  // not known yet: recognition may tell, or the user chooses
};

struct BatchLine {
    int line = 0;        // in the pasted text, from 1, empty lines counted
    std::string number;  // as pasted, blanks around taken off
    std::string company; // a check-list name, or empty
    std::string note;
    CourierFrom from = CourierFrom::none;
    BatchProblem problem = BatchProblem::none;
    int same_as = 0;           // for `repeated`: the earlier line
    std::string named_courier; // for `unknown_courier`: the name on the line
};

struct BatchPaste {
    // The lines that are not empty, in order, at most kBatchMaxLines.
    std::vector<BatchLine> lines;
    // Lines with text past the limit, left out.
    int beyond_limit = 0;
};

// Reads the pasted text (GBK, LF or CR LF line ends). A line holding a tab
// is cut at tabs, else one holding a comma (ASCII or full-width) at commas,
// else at runs of blanks; the third field takes the rest of the line. The
// courier is matched against the check list's names, ASCII letters in
// either case. Numbers in `saved` and numbers of earlier lines are marked.
BatchPaste read_batch_lines(std::string_view gbk_text, const std::vector<std::string>& saved);

// What is wrong with a number by itself: its characters and length.
BatchProblem batch_number_problem(std::string_view number);

// What is wrong with a line, for the list of skipped lines: "第 3 行：…".
std::string batch_problem_text(const BatchLine& line);

// The check-list name (GBK) for a courier name typed in either ASCII case;
// empty when the check list has no such courier.
std::string check_list_name(std::string_view gbk_name);

} // namespace kesvane
