// Which query's result may still reach the pane and the report page. Every
// query, whatever its road and however it was started, and Stop begin a new
// turn; a result is shown only while the turn it was started in is the
// latest, so that a slow answer to an earlier query can never replace the
// page of a later one. GUI thread only.
#pragma once

namespace kesvane {

class QueryTurns {
public:
    // A new query starts: the results of every earlier one are dropped.
    unsigned begin() { return ++current_; }
    // Stop: the results of every query so far are dropped.
    void end_all() { ++current_; }
    unsigned latest() const { return current_; }
    bool is_latest(unsigned turn) const { return turn == current_; }

private:
    unsigned current_ = 0;
};

} // namespace kesvane
