#include "query_turn.h"

namespace kesvane {

namespace {

unsigned current_turn = 0;

} // namespace

unsigned begin_query_turn() {
    return ++current_turn;
}

void end_query_turns() {
    ++current_turn;
}

unsigned latest_query() {
    return current_turn;
}

bool is_latest_query(unsigned turn) {
    return turn == current_turn;
}

} // namespace kesvane
