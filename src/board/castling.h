#pragma once

#include "board/square.h"

// One way to castle. The king generator offers it while the king and the corner
// piece are unmoved and the squares between them are empty; making the move takes
// the rook from its corner to the square the king passed over.
struct CastlingRow {
    bool white;
    Square kingTo;
    Square rookFrom;
    Square rookTo;
    int emptyCount;
    Square mustBeEmpty[3];
};

// Per colour king side first: the king generator lists castlings in this order.
constexpr CastlingRow CASTLING_ROWS[] = {
    {true, sq::G1, sq::H1, sq::F1, 2, {sq::G1, sq::F1}},
    {true, sq::C1, sq::A1, sq::D1, 3, {sq::B1, sq::C1, sq::D1}},
    {false, sq::G8, sq::H8, sq::F8, 2, {sq::G8, sq::F8}},
    {false, sq::C8, sq::A8, sq::D8, 3, {sq::B8, sq::C8, sq::D8}},
};

// The row a king of this colour castles by when it lands on `kingTo`, or null.
constexpr const CastlingRow* findCastlingRow(bool white, Square kingTo) {
    for (const CastlingRow& row : CASTLING_ROWS) {
        if (row.white == white && row.kingTo == kingTo) return &row;
    }
    return nullptr;
}
