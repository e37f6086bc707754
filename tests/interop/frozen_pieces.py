"""Quorvel's one rule beyond chess's, for judging its games with Stockfish: a piece
that has made 245 moves has a full history and stays where it is, and a king does
not castle with a rook whose history is full. Stockfish knows no such rule, so a
long game can end in a mate or stalemate that only the engine's rules see.

The squares are followed through a line of coordinate moves from the start position.
"""

from stockfish_referee import START_FEN

MOVES_PER_PIECE = 245
BACK_RANK = "rnbqkbnr"
# Where each castling king goes, and its rook's squares before and after.
CASTLING_ROOKS = {"e1g1": ("h1", "f1"), "e1c1": ("a1", "d1"),
                  "e8g8": ("h8", "f8"), "e8c8": ("a8", "d8")}


def start_pieces():
    """Square -> [kind, moves made] for the start position."""
    pieces = {}
    for index, kind in enumerate(BACK_RANK):
        file = "abcdefgh"[index]
        pieces[file + "1"] = [kind, 0]
        pieces[file + "2"] = ["p", 0]
        pieces[file + "7"] = ["p", 0]
        pieces[file + "8"] = [kind, 0]
    return pieces


def follow(moves):
    """The pieces after the line, each with the number of moves it has made."""
    pieces = start_pieces()
    for move in moves:
        source, target = move[0:2], move[2:4]
        piece = pieces.pop(source)
        if piece[0] == "p" and source[0] != target[0] and target not in pieces:
            pieces.pop(target[0] + source[1], None)  # taken en passant
        if piece[0] == "k" and move[0:4] in CASTLING_ROOKS and piece[1] == 0:
            rook_from, rook_to = CASTLING_ROOKS[move[0:4]]
            rook = pieces.pop(rook_from)
            rook[1] += 1
            pieces[rook_to] = rook
        piece[1] += 1
        if len(move) == 5:
            piece[0] = move[4]  # the promoted piece keeps the pawn's history
        pieces[target] = piece
    return pieces


def playable(moves, legal):
    """The moves of `legal` (Stockfish's, after the line) that the engine's rules
    also allow."""
    pieces = follow(moves)

    def frozen(square):
        return pieces[square][1] >= MOVES_PER_PIECE

    def allowed(move):
        if frozen(move[0:2]):
            return False
        piece = pieces[move[0:2]]
        castles = piece[0] == "k" and piece[1] == 0 and move[0:4] in CASTLING_ROOKS
        return not (castles and frozen(CASTLING_ROOKS[move[0:4]][0]))

    return {move for move in legal if allowed(move)}


def first_unplayable(referee, moves):
    """The index of the first move of the line from the start that chess or the
    engine's rules forbid, or None."""
    for index, move in enumerate(moves):
        if move not in playable(moves[:index], referee.legal_moves(START_FEN, moves[:index])):
            return index
    return None


def ending(referee, moves):
    """"mate" or "stalemate" when the side to move has no move under the engine's
    rules after the line from the start, else None."""
    if playable(moves, referee.legal_moves(START_FEN, moves)):
        return None
    return "mate" if referee.describe(START_FEN, moves)[1] else "stalemate"


def game_problems(referee, moves, what):
    """Why the game from the start is not a legal game that ended by the rules,
    as a list; how it ended is returned beside it."""
    index = first_unplayable(referee, moves)
    if index is not None:
        return ["%s: %s is illegal after %s" % (what, moves[index],
                                               " ".join(moves[:index]) or "no move")], None
    end = ending(referee, moves)
    if not end:
        return ["%s: the game stopped after %d plies with moves left" % (what, len(moves))], None
    return [], end
