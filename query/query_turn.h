// Which query's result may still reach the pane and the report page. Every
// query, whatever its road and however it was started, and Stop begin a new
// turn; a result is shown only while the turn it was started in is the
// latest, so that a slow answer to an earlier query can never replace the
// page of a later one. GUI thread only.
#pragma once

namespace kesvane {

// A new query starts: the results of every earlier one are dropped.
unsigned begin_query_turn();
// Stop: the results of every query so far are dropped.
void end_query_turns();
unsigned latest_query();
bool is_latest_query(unsigned turn);

} // namespace kesvane
