#pragma once

#include <string>
#include <string_view>

#include "board/position.h"

// The text after "position": "startpos" or "fen F" (six fields, the two counters
// may be missing), then optionally "moves" and UCI moves. Tried first on `scratch`;
// only when everything in it holds is it set up on `board`, whose half-move count
// then names the side to move. False with a reason otherwise: a word that is not
// part of the command, a malformed or impossible FEN, a move the position does not
// allow. `board` is then untouched.
bool applyPositionCommand(Position& board, Position& scratch, std::string_view text,
                          std::string& reason);
