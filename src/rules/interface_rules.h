#pragma once

#include "board/move_word.h"
#include "board/position.h"

// The engine's own move must be one a chess interface accepts. The generators allow
// things that the real rules forbid, and that an interface punishes with a lost
// game: castling while the king is attacked or across an attacked square, an en
// passant capture later than right after the double step, and a move that leaves
// the mover's own king attacked (the search looks at no replies at depth 1, and a
// frozen piece makes no reply at any depth). The engine keeps the looser rules for
// the moves it is given and for the positions deep in its search; only the move it
// plays must obey the real rules. Looked at before the move is made; every root
// search asks it about every root move.
bool breaksInterfaceRules(const Position& board, MoveWord move);

// True when a piece of the other colour attacks the king of the given colour now. A
// side without a king is never attacked. When the side to move has no move, this
// tells mate from stalemate.
bool isKingAttacked(const Position& board, bool white);
