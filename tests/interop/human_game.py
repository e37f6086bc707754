"""A whole game between a human at an interface and Quorvel as its xboard engine:
Stockfish chooses the human's moves, the test enters them through the interface's
own keys or clicks, and Quorvel's log.txt tells what the interface sent it and what
it answered. Every move is checked by Stockfish and the engine's history rule as
the game goes, and the game runs until the rules end it.
"""

import re
import time

import frozen_pieces
from stockfish_referee import START_FEN, RefereeError, StockfishReferee
from x_desktop import wait_until
from xboard_harness import MOVE_TEXT as MOVE

# Stockfish's search for the human: deep enough to mate a one-ply engine soon.
HUMAN_DEPTH = 8
MAX_PLIES = 300
# Bounds for a loaded machine, each counted from the move before.
GIVEN_TIMEOUT_S = 30
ENGINE_MOVE_TIMEOUT_S = 60
# The claim Quorvel makes when the game ends, by the side that made the last move.
CLAIMS = {("mate", 0): "1-0 {White mates}", ("mate", 1): "0-1 {Black mates}",
          ("stalemate", 0): "1/2-1/2 {Stalemate}", ("stalemate", 1): "1/2-1/2 {Stalemate}"}


class Failure(Exception):
    pass


def xboard_line(log_text):
    """The game as an xboard engine saw it: the moves it was given and made."""
    return re.findall(r"^(?:--> (?:usermove )?|<-- move )(%s)$" % MOVE, log_text, re.M)


def refusals(log_text):
    return re.findall(r"^<-- (?:Illegal move|Error).*$", log_text, re.M)


class HumanGame:
    """`enter(move, moves)` makes the human's move at the interface; `log()` reads
    Quorvel's log.txt; the human plays White when `human_side` is 0; `choose`, when
    given, turns Stockfish's move into one the interface can enter."""

    def __init__(self, referee, enter, log, human_side, choose=None):
        self.referee = referee
        self.choose = choose or (lambda move: move)
        self.enter = enter
        self.log = log
        self.human_side = human_side
        self.moves = []

    def wait_for_line(self, timeout_s, what):
        """Quorvel's view of the game once it holds one move more."""
        def longer():
            text = self.log()
            refused = refusals(text)
            if refused:
                raise Failure("Quorvel answered %s after %s" % (refused[0][4:], " ".join(self.moves)))
            line = xboard_line(text)
            return line if len(line) > len(self.moves) else None
        line = wait_until(longer, timeout_s)
        if not line:
            raise Failure("%s within %d s after %s" % (what, timeout_s,
                                                       " ".join(self.moves) or "the start"))
        if line[:len(self.moves)] != self.moves:
            raise Failure("Quorvel's log tells another game: %s" % " ".join(line))
        return line[len(self.moves)]

    def play(self):
        """Plays until the rules end the game and returns "mate" or "stalemate"."""
        while len(self.moves) < MAX_PLIES:
            ending = frozen_pieces.ending(self.referee, self.moves)
            if ending:
                self.check_claim(ending)
                return ending
            if len(self.moves) % 2 == self.human_side:
                move = self.choose(self.referee.best_move(START_FEN, self.moves, HUMAN_DEPTH)[0])
                self.enter(move, self.moves)
                given = self.wait_for_line(GIVEN_TIMEOUT_S, "the interface did not pass on " + move)
                if given != move:
                    raise Failure("the interface passed on %s for %s" % (given, move))
            else:
                move = self.wait_for_line(ENGINE_MOVE_TIMEOUT_S, "Quorvel did not move")
                legal = self.referee.legal_moves(START_FEN, self.moves)
                if move not in frozen_pieces.playable(self.moves, legal):
                    raise Failure("Quorvel played %s, illegal after %s" % (move, " ".join(self.moves)))
            self.moves.append(move)
        raise Failure("no end after %d plies" % MAX_PLIES)

    def check_claim(self, ending):
        claim = CLAIMS[(ending, (len(self.moves) - 1) % 2)]
        if not wait_until(lambda: ("<-- " + claim + "\n") in self.log(), GIVEN_TIMEOUT_S):
            raise Failure("Quorvel did not claim %s after the %s" % (claim, ending))


def play_in(interface, stockfish, directory, depth_command, human_side=0, choose=None):
    """Plays one game in the interface, which has start(), enter(move, moves), log()
    and stop(), and checks that it sent Quorvel `depth_command`; the failures found."""
    referee = StockfishReferee(stockfish)
    game = HumanGame(referee, interface.enter, interface.log, human_side, choose)
    failures, ending = [], None
    try:
        interface.start()
        ending = game.play()
        if "--> %s\n" % depth_command not in interface.log():
            failures.append("the interface never sent %s" % depth_command)
    except (Failure, RefereeError) as failure:
        failures.append(str(failure))
    finally:
        interface.stop()
        referee.close()
    print("Quorvel %s: %d plies, %s (files in %s)" % (
        "Black" if human_side == 0 else "White", len(game.moves), ending or "no end", directory))
    print("  " + " ".join(game.moves))
    return failures


def settle():
    """The interface animates a move before it takes input again."""
    time.sleep(0.5)
