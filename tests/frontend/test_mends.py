"""Where the engine departs from a literal reading of its protocol handling, so that
real interfaces keep working: command words are no moves, "new" leaves force mode,
SIGINT does not end the protocol loop, "go" works in any mode, force mode only makes
moves but answers refused ones, edit mode sets up positions, undo and remove take
moves back, ping is answered, a promotion letter is honoured, result claims are true,
the engine's own move never leaves its king attacked, and two engines that share a
directory share its log without a hole."""

import os
import re
import signal
import tempfile
import time
import unittest

from quorvel_driver import (BANNER, EMPTY_RECORD, EXIT_LOOP_ENDED, FEATURES, MOVE, RUN_TIMEOUT,
                            START, QuorvelTestCase, Running, board, logged_lines, run,
                            thinking, white_lines)

PROBE = "usermove e2e5\n"  # refused; answered only outside force mode
PROBE_REPLY = "Illegal move: e2e5\n\n\n"
LOGGED_PROBE = ("--> usermove e2e5\nforwardMove - move error dst invalid\n"
                "<-- Illegal move: e2e5\n\n" + board())


class CommandWordsAreNoMoves(QuorvelTestCase):
    def test_five_character_commands_are_ignored(self):
        for word in ("easy", "draw", "edit", "exit", "hint"):
            with self.subTest(word=word):
                # "edit" starts edit mode, which "." ends with the board as it was.
                leave = ".\n" if word == "edit" else ""
                result = run(stdin=word + "\n" + leave + PROBE)
                # No reply to the word, and no force mode: the probe is still answered.
                self.assertRun(result, BANNER + PROBE_REPLY, EXIT_LOOP_ENDED,
                               "--> " + word + "\n" + ("--> " + leave if leave else "")
                               + LOGGED_PROBE)


class NewLeavesForceMode(QuorvelTestCase):
    FOOLS_MATE = ("sd 2\nforce\nusermove f2f3\nusermove e7e5\nusermove g2g4\n"
                  "usermove d8h4\ngo\n")

    def test_after_force(self):
        result = run(stdin="force\nnew\n" + PROBE)
        self.assertRun(result, BANNER + PROBE_REPLY, EXIT_LOOP_ENDED,
                       "--> force\n--> new\n" + LOGGED_PROBE)

    def test_after_a_result_line(self):
        result = run(stdin=self.FOOLS_MATE + "new\n" + PROBE)
        self.assertEqual(result.stdout, BANNER + "0-1 {Black mates}\n\n" + PROBE_REPLY)
        # The probe's board shows the fresh game.
        self.assertTrue(result.log.endswith("--> new\n" + LOGGED_PROBE))

    def test_next_game_first_move_is_answered(self):
        result = run(stdin=self.FOOLS_MATE + "new\nsd 1\nusermove e2e4\n")
        self.assertRegex(result.stdout, "^" + re.escape(BANNER + "0-1 {Black mates}\n\n")
                         + r"move [a-h][78][a-h][56]\n\n$")

    def test_after_a_refused_move(self):
        result = run(stdin=PROBE + "new\n" + PROBE)
        self.assertEqual(result.stdout, BANNER + PROBE_REPLY * 2)


class InterruptInProtocolMode(QuorvelTestCase):
    def test_sigint_is_ignored(self):
        child = Running([], with_input=True)
        child.send("xboard\n")
        # The reply shows that the loop runs, and so that SIGINT is ignored by now.
        child.read_until(BANNER + "\n")
        child.signal(signal.SIGINT)
        child.send("protover 2\nsd 1\nforce\nusermove e2e4\nusermove d7d5\ngo\n")
        child.close_input()
        result = child.finish()
        self.assertEqual(result.stdout, BANNER + "\n" + FEATURES + "move e4d5\n\n")
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertTrue(result.log.endswith("<-- move e4d5\n"))


# A refused move that shows the board in the log: h4 is empty in every position here.
BOARD_PROBE = "usermove h4h4\n"
PROBE_ANSWER = "Illegal move: h4h4\n\n\n"
ILLEGAL_POSITION = "tellusererror Illegal position\n\n"


def logged_probe(placement: str) -> str:
    return ("--> usermove h4h4\nforwardMove - move error src:31 invalid\n"
            "<-- Illegal move: h4h4\n\n" + board(placement))


def logged_refusal(line: str, placement: str) -> str:
    """A move line refused before the board is asked, which the log then shows."""
    move = line[len("usermove "):] if line.startswith("usermove ") else line
    return "--> " + line + "\n<-- Illegal move: " + move + "\n\n" + board(placement)


def edit(*subcommands: str) -> str:
    return "edit\n" + "".join(line + "\n" for line in subcommands) + ".\n"


class GoInAnyMode(QuorvelTestCase):
    # White to move and mated: the king cannot take the guarded queen.
    MATED = edit("#", "Kh1", "c", "Kg3", "Qg2")

    def test_no_move_outside_force_mode(self):
        # The result line, then force mode: the bare move after it is only made.
        result = run(stdin="sd 2\n" + self.MATED + "go\nh1g1\n" + BOARD_PROBE)
        self.assertEqual(result.stdout, BANNER + "0-1 {Black mates}\n\n" + PROBE_ANSWER)
        self.assertTrue(result.log.endswith("--> h1g1\n" + logged_probe("8/8/8/8/8/6k1/6q1/6K1")))


class ForceModeMoves(QuorvelTestCase):
    def test_refused_bare_move_in_force_mode_is_answered(self):
        result = run(stdin="force\ne2e5\n")
        self.assertRun(result, BANNER + "Illegal move: e2e5\n\n\n", EXIT_LOOP_ENDED,
                       "--> force\n--> e2e5\nforwardMove - move error dst invalid\n"
                       "<-- Illegal move: e2e5\n\n" + board())


class EditMode(QuorvelTestCase):
    def test_kings_and_rooks_at_home_may_castle(self):
        script = edit("#", "Ke1", "Rh1", "Ra1", "c", "Ke8") + "force\nusermove e1g1\n"
        result = run(stdin=script + BOARD_PROBE)
        self.assertRun(result, BANNER + PROBE_ANSWER, EXIT_LOOP_ENDED,
                       logged_lines(script) + logged_probe("4k3/8/8/8/8/8/8/R4RK1"))

    def test_without_the_pieces_at_home_no_castling(self):
        # A rook or a king that was away from home has moved, even once it is back.
        for away, back in (("Rh2", "h2h1"), ("Kd1", "d1e1")):
            with self.subTest(away=away):
                pieces = ["#", "Ke1", "Rh1", "c", "Ke8"]
                pieces[1 if away.startswith("K") else 2] = away
                script = edit(*pieces) + "force\nusermove " + back + "\nusermove e1g1\n"
                result = run(stdin=script)
                self.assertRun(result, BANNER + "Illegal move: e1g1\n\n\n", EXIT_LOOP_ENDED,
                               logged_lines(script) + "forwardMove - move error dst invalid\n"
                               "<-- Illegal move: e1g1\n\n" + board("4k3/8/8/8/8/8/8/4K2R"))

    def test_black_to_move_idiom(self):
        # The bare a2a3 in force mode is only made; the edit keeps Black on move, and
        # "go" plays Black's one capture.
        script = "sd 1\nnew\nforce\na2a3\n" + edit("#", "Ke1", "Qd4", "c", "Ke8", "Rd8") + "go\n"
        result = run(stdin=script)
        self.assertEqual(result.stdout, BANNER + "move d8d4\n\n")
        self.assertTrue(result.log.startswith(logged_lines(script)), result.log)
        self.assertTrue(result.log.endswith("<-- move d8d4\n"), result.log)

    def test_impossible_set_up_leaves_the_board(self):
        # No black king, a second white king, a pawn on the last rank, a third knight
        # beside eight pawns, a black knight moved to give check with Black to move: each
        # refused, the board stays as it was before, and the probe is refused as every
        # move is now.
        after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"
        for subcommands in (("c", "xe8"), ("Ke4",), ("Pa8",), ("Nd4",),
                            ("c", "xg8", "Nd3")):
            with self.subTest(subcommands=subcommands):
                script = "force\nusermove e2e4\n" + edit(*subcommands)
                result = run(stdin=script + BOARD_PROBE)
                self.assertRun(result, BANNER + ILLEGAL_POSITION + PROBE_ANSWER, EXIT_LOOP_ENDED,
                               logged_lines(script) + "<-- " + ILLEGAL_POSITION[:-1]
                               + logged_refusal("usermove h4h4", after_e4))

    def test_quit_ends_edit_mode_and_the_program(self):
        self.assertRun(run(stdin="edit\nPa4\nquit\nxboard\n"), BANNER, EXIT_LOOP_ENDED,
                       "--> edit\n--> Pa4\n--> quit\n")

    def test_other_lines_are_ignored(self):
        # Commands are no subcommands: the move is not made, no reply goes out.
        # PyChess sends its holdings of captured pieces on squares off the board.
        script = edit("usermove e2e4", "go", "ping 1", "pa4", "B_8", "Nj1", "P]1", "Pl8")
        script += BOARD_PROBE
        result = run(stdin=script)
        self.assertRun(result, BANNER + PROBE_ANSWER, EXIT_LOOP_ENDED,
                       logged_lines(script)[:-len("--> " + BOARD_PROBE)] + logged_probe(START))


class TakeBacks(QuorvelTestCase):
    # Castling, a double step taken en passant, capturing promotions to a knight and
    # to a rook; a black queen on h5 for the engine to find afterwards.
    POSITION = edit("#", "Ke1", "Rh1", "Pe5", "Pb7", "c", "Ke8", "Ra8", "Pd7", "Pg2", "Qh5")
    PLACEMENT = "r3k3/1P1p4/8/4P2q/8/8/6p1/4K2R"
    MOVES = "".join("usermove " + m + "\n" for m in ("e1g1", "d7d5", "e5d6", "g2f1n", "b7a8r"))

    def test_nothing_to_take_back_at_the_start(self):
        script = "undo\nremove\nundo\n" + BOARD_PROBE
        self.assertRun(run(stdin=script), BANNER + PROBE_ANSWER, EXIT_LOOP_ENDED,
                       "--> undo\n--> remove\n--> undo\n" + logged_probe(START))

    def test_every_special_move_comes_back(self):
        # remove takes two, undo one each: all five moves, to the set-up, which stops
        # the last undo. White is on move again and takes on a8 with a new queen.
        takes = "remove\nundo\nundo\nundo\nundo\n"
        script = "sd 1\n" + self.POSITION + "force\n" + self.MOVES + takes
        result = run(stdin=script + BOARD_PROBE + "go\n")
        self.assertEqual(result.stdout, BANNER + PROBE_ANSWER + "move b7a8q\n\n")
        self.assertTrue(result.log.startswith(logged_lines(script) + logged_probe(self.PLACEMENT)),
                        result.log)

    def test_each_step_back(self):
        # After each take-back the board is the one before the move.
        boards = ["r3k3/1P1p4/8/4P2q/8/8/6p1/5RK1", "r3k3/1P6/8/3pP2q/8/8/6p1/5RK1",
                  "r3k3/1P6/3P4/7q/8/8/6p1/5RK1", "r3k3/1P6/3P4/7q/8/8/8/5nK1"]
        moves = self.MOVES.splitlines(keepends=True)
        for made, expected in enumerate(boards, start=1):
            with self.subTest(made=made):
                script = self.POSITION + "force\n" + "".join(moves[:made + 1]) + "undo\n"
                result = run(stdin=script + BOARD_PROBE)
                self.assertEqual(result.stdout, BANNER + PROBE_ANSWER)
                self.assertTrue(result.log.endswith(logged_probe(expected)), result.log)

    def test_remove_takes_back_the_engines_reply_too(self):
        # After remove White's e4 stands and Black is on move; d7d5 then gives White
        # the capture again.
        script = "sd 1\nforce\nusermove e2e4\nusermove d7d5\ngo\nremove\n" + BOARD_PROBE
        result = run(stdin=script + "usermove d7d5\ngo\n")
        self.assertEqual(result.stdout, BANNER + "move e4d5\n\n" + PROBE_ANSWER
                         + "move e4d5\n\n")
        self.assertIn(logged_probe("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"), result.log)


class Ping(QuorvelTestCase):
    def test_pong_after_everything_before_it(self):
        script = "sd 1\nforce\nusermove e2e4\nusermove d7d5\nping 7\ngo\nping 8\n"
        result = run(stdin=script)
        self.assertEqual(result.stdout, BANNER + "pong 7\n\nmove e4d5\n\npong 8\n\n")
        self.assertIn("--> ping 7\n<-- pong 7\n--> go\n", result.log)
        self.assertTrue(result.log.endswith("<-- move e4d5\n--> ping 8\n<-- pong 8\n"))

    def test_pong_after_the_engines_answer(self):
        result = run(stdin="sd 1\nusermove e2e4\nping 2\n")
        self.assertRegex(result.stdout, "^" + re.escape(BANNER) + r"move \S+\n\npong 2\n\n$")

    def test_ping_sent_during_the_search_waits_for_the_move(self):
        child = Running([], with_input=True)
        child.send("sd 7\nusermove e2e4\n")
        wait_for_log(child, "--> usermove e2e4\n")
        child.send("ping 3\n")
        child.read_until("pong 3\n\n")
        child.send("quit\n")
        result = child.finish()
        self.assertRegex(result.stdout,
                         "^" + re.escape(BANNER) + "move " + MOVE.pattern + r"\n\npong 3\n\n$")


class PromotionLetters(QuorvelTestCase):
    POSITION = edit("#", "Ka1", "Pe7", "c", "Kh8")

    def test_each_letter(self):
        for text, piece in (("e7e8", "Q"), ("e7e8q", "Q"), ("e7e8r", "R"), ("e7e8b", "B"),
                            ("e7e8n", "N")):
            with self.subTest(text=text):
                script = self.POSITION + "force\nusermove " + text + "\n"
                result = run(stdin=script + BOARD_PROBE)
                placement = "4" + piece + "2k/8/8/8/8/8/8/K7"
                self.assertRun(result, BANNER + PROBE_ANSWER, EXIT_LOOP_ENDED,
                               logged_lines(script) + logged_probe(placement))

    def test_the_knight_moves_as_a_knight_and_undo_brings_the_pawn_back(self):
        script = self.POSITION + "force\nusermove e7e8n\nusermove e8f6\n"
        result = run(stdin=script + BOARD_PROBE + "undo\nundo\n" + BOARD_PROBE)
        self.assertEqual(result.stdout, BANNER + PROBE_ANSWER * 2)
        self.assertIn(logged_probe("7k/8/5N2/8/8/8/8/K7"), result.log)
        self.assertTrue(result.log.endswith(logged_probe("7k/4P3/8/8/8/8/8/K7")))

    def test_bare_promotions(self):
        # GNOME Chess sends a promotion as a bare move with its letter: in force mode it
        # is only made, outside force mode answered, and refused like any move.
        made = run(stdin=self.POSITION + "force\ne7e8r\n" + BOARD_PROBE)
        self.assertEqual(made.stdout, BANNER + PROBE_ANSWER)
        self.assertIn("--> e7e8r\n" + logged_probe("4R2k/8/8/8/8/8/8/K7"), made.log)
        # Black's king keeps out of the new knight's reach: g7 is attacked.
        answered = run(stdin="sd 2\n" + self.POSITION + "e7e8n\n")
        self.assertRegex(answered.stdout, "^" + re.escape(BANNER) + r"move h8(g8|h7)\n\n$")
        refused = run(stdin="force\ne7e8n\n")
        self.assertEqual(refused.stdout, BANNER + "Illegal move: e7e8n\n\n\n")

    def test_either_case_in_usermove_and_bare(self):
        for line, piece in (("usermove e7e8N", "N"), ("e7e8N", "N"), ("e7e8R", "R"),
                            ("usermove e7e8B", "B"), ("e7e8Q", "Q")):
            with self.subTest(line=line):
                script = self.POSITION + "force\n" + line + "\n"
                result = run(stdin=script + BOARD_PROBE)
                self.assertRun(result, BANNER + PROBE_ANSWER, EXIT_LOOP_ENDED, logged_lines(script)
                               + logged_probe("4" + piece + "2k/8/8/8/8/8/8/K7"))

    def test_other_letters_on_a_promotion_are_refused(self):
        # In force mode too, and the pawn stays where it was.
        for line in ("usermove e7e8k", "usermove e7e8K", "usermove e7e8p", "e7e8k", "e7e8x",
                     "e7e8P"):
            with self.subTest(line=line):
                script = self.POSITION + "force\n"
                result = run(stdin=script + line + "\n")
                self.assertRun(result, BANNER + "Illegal move: " + line.split()[-1] + "\n\n\n",
                               EXIT_LOOP_ENDED,
                               logged_lines(script) + logged_refusal(line, "7k/4P3/8/8/8/8/8/K7"))

    def test_a_letter_on_an_ordinary_move_is_ignored(self):
        for line in ("usermove e2e4n", "usermove e2e4k", "e2e4k", "e2e4Q"):
            with self.subTest(line=line):
                result = run(stdin="force\n" + line + "\n" + BOARD_PROBE)
                self.assertEqual(result.stdout, BANNER + PROBE_ANSWER)
                self.assertTrue(result.log.endswith(
                    logged_probe("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR")))


# Black to move wins the rook with check; White's king must step aside.
BLACK_WINS_ROOK = "4k3/8/8/8/3q4/8/8/3R3K b - - 0 1"
BLACK_WINS_ROOK_PLACEMENT = "4k3/8/8/8/3q4/8/8/3R3K"
# White to move and in check takes the checking rook.
WHITE_WINS_ROOK = "4k3/8/8/8/3Q4/8/8/3r3K w - - 0 1"
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"


class SetBoard(QuorvelTestCase):
    def test_the_side_to_move_follows_the_position(self):
        # The capture, then the quiet moves that keep the material, newest first.
        cases = [(BLACK_WINS_ROOK, 32, ["d4e3", "d4e5", "d4e4", "e8f8", "e8d8", "e8f7", "e8e7"]),
                 (WHITE_WINS_ROOK, 30, ["h1h2", "h1g2", "d4g1"])]
        for fen, considered, quiet in cases:
            with self.subTest(fen=fen):
                # After moves of the old game, in any parity: the new count starts from
                # the position's side to move, and nothing before it can be taken back.
                script = "sd 1\nforce\nusermove e2e4\nsetboard " + fen + "\nundo\ngo\n"
                result = run(stdin=script)
                self.assertRun(result, BANNER + "move d4d1\n\n", EXIT_LOOP_ENDED,
                               logged_lines(script)
                               + thinking(considered, [(900, [(900, "d4d1*")])]
                                          + [(400, [(400, move)]) for move in quiet])
                               + "<-- move d4d1\n")

    def test_moves_after_it_are_made_on_the_new_board(self):
        script = "force\nsetboard " + BLACK_WINS_ROOK + "\nusermove e8e7\nusermove d1d4\n"
        result = run(stdin=script + BOARD_PROBE)
        self.assertRun(result, BANNER + PROBE_ANSWER, EXIT_LOOP_ENDED,
                       logged_lines(script) + logged_probe("8/4k3/8/8/3R4/8/8/7K"))

    def test_refused_positions_leave_the_game(self):
        # Not a FEN, an empty one, no kings, a pawn on the last rank, no side to move,
        # an en passant square without a double step, a king the side to move could take.
        for fen in ("xx", "", "8/8/8/8/8/8/8/8 w - - 0 1", "4k3/8/8/8/8/8/8/4K2P w - - 0 1",
                    "4k3/8/8/8/8/8/8/4K3 x - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - e3 0 1",
                    "4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1"):
            with self.subTest(fen=fen):
                script = "force\nusermove e2e4\nsetboard " + fen + "\n"
                result = run(stdin=script + "usermove e7e5\n")
                self.assertRun(result, BANNER + ILLEGAL_POSITION + "Illegal move: e7e5\n\n\n",
                               EXIT_LOOP_ENDED, logged_lines(script) + "<-- "
                               + ILLEGAL_POSITION[:-1] + logged_refusal("usermove e7e5", AFTER_E4))


class RefusedSetUp(QuorvelTestCase):
    """After a set-up the engine refused, the interface's board is not the engine's:
    every move is refused until the next new game or set-up."""

    REFUSED_EDIT = "force\n" + edit("#", "Ke1")

    def test_every_move_is_refused(self):
        # usermove and bare, legal on the board the engine still has, in force mode or not.
        for script in ("usermove e2e4\nd2d4\n", "new\n" + self.REFUSED_EDIT + "usermove e2e4\nd2d4\n"):
            with self.subTest(script=script):
                result = run(stdin=self.REFUSED_EDIT + script)
                self.assertEqual(result.stdout, BANNER + ILLEGAL_POSITION * script.count("edit")
                                 + ILLEGAL_POSITION + "Illegal move: e2e4\n\n\n"
                                 + "Illegal move: d2d4\n\n\n")
                self.assertTrue(result.log.endswith(
                    "<-- " + ILLEGAL_POSITION[:-1] + logged_refusal("usermove e2e4", START)
                    + logged_refusal("d2d4", START)), result.log)

    def test_new_edit_and_setboard_end_it(self):
        cases = [("new\nforce\n", "e2e4", AFTER_E4),
                 (edit("#", "Ke1", "c", "Ke8"), "e1d1", "4k3/8/8/8/8/8/8/3K4"),
                 ("setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\n", "e1d1", "4k3/8/8/8/8/8/8/3K4")]
        for restart, move, after in cases:
            with self.subTest(restart=restart):
                script = self.REFUSED_EDIT + restart + "usermove " + move + "\n"
                result = run(stdin=script + BOARD_PROBE)
                self.assertRun(result, BANNER + ILLEGAL_POSITION + PROBE_ANSWER, EXIT_LOOP_ENDED,
                               logged_lines(script).replace(
                                   "--> .\n", "--> .\n<-- " + ILLEGAL_POSITION[:-1], 1)
                               + logged_probe(after))

    def test_go_gets_an_error_and_no_move(self):
        # The board the engine still has is not the interface's: no move is made on it,
        # and the mode stays, so the next set-up is played from force mode as asked.
        result = run(stdin=self.REFUSED_EDIT + "go\nusermove e2e4\n")
        self.assertEqual(result.stdout, BANNER + ILLEGAL_POSITION + "Error (no position): go\n\n"
                         + "Illegal move: e2e4\n\n\n")
        self.assertTrue(result.log.endswith(
            "--> go\n<-- Error (no position): go\n" + logged_refusal("usermove e2e4", START)),
            result.log)

    def test_a_refused_setboard_starts_it_too(self):
        script = "force\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\n"
        result = run(stdin=script + "e2e4\n")
        self.assertEqual(result.stdout, BANNER + ILLEGAL_POSITION + "Illegal move: e2e4\n\n\n")
        self.assertTrue(result.log.endswith(logged_refusal("e2e4", START)))


class ThinkingOutput(QuorvelTestCase):
    OPENING = "sd 1\nforce\nusermove e2e4\nusermove d7d5\n"

    def test_post_sends_a_line_before_each_move(self):
        # Depth, centipawns, centiseconds, moves considered, the move's line. The log
        # keeps its thinking, then records the line as a reply.
        result = run(stdin="post\n" + self.OPENING + "go\n")
        self.assertRegex(result.stdout,
                         "^" + re.escape(BANNER) + r"1 100 (\d+) 31 e4d5\n\nmove e4d5\n\n$")
        self.assertRegex(result.log, re.escape(white_lines("e4d5", 100, 0))
                         + r"<-- 1 100 \d+ 31 e4d5\n<-- move e4d5\n$")

    def test_off_at_start_and_after_nopost(self):
        for script in ("", "post\nnopost\n"):
            with self.subTest(script=script):
                result = run(stdin=script + self.OPENING + "go\n")
                self.assertEqual(result.stdout, BANNER + "move e4d5\n\n")

    def test_the_line_follows_the_played_move(self):
        # Black's queen takes with check, White's king steps aside, Black moves again:
        # the line is the played move and its continuation. Its nodes are the work
        # done, the moves generated and the table entries used, which the subtrees
        # from the table keep below the whole tree's count in the log.
        result = run(stdin="sd 3\npost\nsetboard " + BLACK_WINS_ROOK + "\ngo\n")
        line = re.search(r"\n(3 (-?\d+) \d+ (\d+) d4d1 h1[gh]2 [a-h][1-8][a-h][1-8])\n\nmove d4d1\n\n$",
                         result.stdout)
        self.assertIsNotNone(line, result.stdout)
        considered = re.search(r"\n(\d+) moves considered\n", result.log)
        self.assertIsNotNone(considered, result.log)
        self.assertLess(0, int(line.group(3)))
        self.assertLessEqual(int(line.group(3)), int(considered.group(1)))

    def test_no_line_without_a_move(self):
        script = "sd 2\npost\n" + forced("f2f3 e7e5 g2g4 d8h4") + "go\n"
        self.assertEqual(run(stdin=script).stdout, BANNER + "0-1 {Black mates}\n\n")

    def test_the_score_is_the_material_at_the_line_end(self):
        # A rook up: the line sums grow with the depth, the material stays.
        for depth in (2, 3, 4):
            with self.subTest(depth=depth):
                script = f"sd {depth}\npost\nsetboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\ngo\n"
                self.assertRegex(run(stdin=script).stdout, rf"\n{depth} 500 \d+ \d+ ")

    def test_scores_match_uci(self):
        for fen in (BLACK_WINS_ROOK, WHITE_WINS_ROOK, "4k3/8/8/8/3r4/8/8/3Q3K b - - 0 1"):
            with self.subTest(fen=fen):
                xboard = run(stdin="sd 1\npost\nsetboard " + fen + "\ngo\n").stdout
                uci = run(stdin="uci\nposition fen " + fen + "\ngo depth 1\n").stdout
                score = re.search(r"\n1 (-?\d+) ", xboard).group(1)
                self.assertIn(" score cp " + score + " ", uci)


def forced(moves: str) -> str:
    """The moves, each given with usermove in force mode."""
    return "force\n" + "".join("usermove " + move + "\n" for move in moves.split())


NO_MOVE_FOUND = EMPTY_RECORD * 8


class ResultClaims(QuorvelTestCase):
    # Black to move, not in check, and without a legal move.
    STALEMATE = forced("e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 "
                       "b7b8 d3h7 b8c8 f7g6 c8e6")
    STALEMATE_POSITION = "5bnr/4p1pq/4Qpkr/7p/7P/4P3/PPPP1PP1/RNB1KBNR"
    FOOLS_MATE = forced("f2f3 e7e5 g2g4 d8h4")
    FOOLS_POSITION = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR"

    def test_claims_at_every_depth(self):
        # At depth 1 no reply is searched: the root rule alone finds that no move is left.
        cases = [(self.STALEMATE, self.STALEMATE_POSITION, "1/2-1/2 {Stalemate}", 1, 4),
                 (self.STALEMATE, self.STALEMATE_POSITION, "1/2-1/2 {Stalemate}", 2, 181),
                 (self.STALEMATE, self.STALEMATE_POSITION, "1/2-1/2 {Stalemate}", 3, 2139),
                 (self.FOOLS_MATE, self.FOOLS_POSITION, "0-1 {Black mates}", 1, 19),
                 (self.FOOLS_MATE, self.FOOLS_POSITION, "0-1 {Black mates}", 3, 16584)]
        for moves, position, claim, depth, considered in cases:
            with self.subTest(claim=claim, depth=depth):
                script = f"sd {depth}\n" + moves + "go\n"
                result = run(stdin=script)
                self.assertRun(result, BANNER + claim + "\n\n", EXIT_LOOP_ENDED,
                               logged_lines(script) + f"{considered} moves considered\n"
                               + NO_MOVE_FOUND + "<-- " + claim + "\n" + board(position))

    def test_stalemate_leaves_the_engine_in_force_mode(self):
        # In force mode a refused move is still refused, and the board stays as it was:
        # the next "go" finds no move again.
        script = "sd 2\n" + self.STALEMATE + "go\nusermove h6h7\ngo\n"
        result = run(stdin=script)
        stalemate = "1/2-1/2 {Stalemate}\n\n"
        self.assertEqual(result.stdout,
                         BANNER + stalemate + "Illegal move: h6h7\n\n\n" + stalemate)

    def test_new_game_after_stalemate(self):
        result = run(stdin="sd 2\n" + self.STALEMATE + "go\nnew\nsd 1\nusermove e2e4\n")
        self.assertRegex(result.stdout, "^" + re.escape(BANNER + "1/2-1/2 {Stalemate}\n\n")
                         + r"move [a-h][78][a-h][56]\n\n$")


class OwnKingAtDepthOne(QuorvelTestCase):
    def test_check_is_answered_by_the_only_legal_move(self):
        # Black is in check; g7g6 is its one legal move. The moves that leave the king
        # attacked are searched (18 considered) and enter no best line.
        script = "sd 1\n" + forced("e2e4 f7f6 d1h5") + "go\n"
        result = run(stdin=script)
        self.assertRun(result, BANNER + "move g7g6\n\n", EXIT_LOOP_ENDED,
                       logged_lines(script) + thinking(18, [(0, [(0, "g7g6")])]) + "<-- move g7g6\n")


# Searches far longer than any test waits: minutes at depth 8 from the opening.
LONG_SEARCH_DEPTH = 8
# How long the engine gets from having logged a line to being deep in the search
# that the line starts, and how long a stopped search may take to end the program.
SEARCH_START = 0.5
PROMPT_END = 10


def wait_for_log(child: Running, text: str) -> None:
    """Waits until the child's log holds `text`, then lets the search it starts begin."""
    deadline = time.monotonic() + RUN_TIMEOUT
    path = os.path.join(child.directory, "log.txt")
    while time.monotonic() < deadline:
        if os.path.isfile(path):
            with open(path, encoding="latin-1", newline="") as log:
                if text in log.read():
                    time.sleep(SEARCH_START)
                    return
        time.sleep(0.05)
    raise AssertionError(f"no {text!r} in the log within {RUN_TIMEOUT} s")


class QuitDuringSearch(QuorvelTestCase):
    """quit and the end of input are heard while the engine searches; every other line
    waits until the search is over, and is then handled in order."""

    XBOARD_START = f"sd {LONG_SEARCH_DEPTH}\nusermove e2e4\n"
    CONSOLE_START = f"d {LONG_SEARCH_DEPTH}\nc\n"
    CONSOLE_SHOWN = BANNER + board() + "Max Tree Depth set to: 4\n" + \
        f"Max Tree Depth set to: {LONG_SEARCH_DEPTH}\n>>"

    def interrupt(self, args, start: str, started: str, then: str, close: bool):
        child = Running(args, with_input=True)
        child.send(start)
        wait_for_log(child, started)
        begun = time.monotonic()
        if then:
            child.send(then)
        if close:
            child.close_input()
        result = child.finish(timeout=PROMPT_END, close_input=close)
        self.assertLess(time.monotonic() - begun, PROMPT_END)
        return result

    def test_xboard(self):
        # The lines before the quit are handled in order; the search that "go" asks for
        # stops at once too. Nothing is answered: the searches were cut short.
        cases = [("quit\n", False, "--> quit\n"),
                 ("force\nsd 2\ngo\nquit\nxboard\n", False,
                  "--> force\n--> sd 2\n--> go\n--> quit\n"),
                 ("", True, ""),
                 ("force\nusermove e7e5\n", True, "--> force\n--> usermove e7e5\n")]
        for then, close, logged_after in cases:
            with self.subTest(then=then, close=close):
                result = self.interrupt([], self.XBOARD_START, "--> usermove e2e4\n", then, close)
                self.assertRun(result, BANNER, EXIT_LOOP_ENDED,
                               logged_lines(self.XBOARD_START) + logged_after)

    def test_console(self):
        # The prompt follows the cut-short c, as it follows every command but q.
        cases = [("q\n", False, "> q\n", ""), ("Q\n", False, "> Q\n", ">"),
                 ("", True, "", ""), ("d 3\n", True, "> d 3\n", "Max Tree Depth set to: 3\n>")]
        for then, close, logged_after, shown_after in cases:
            with self.subTest(then=then, close=close):
                result = self.interrupt(["-i"], self.CONSOLE_START, "> c\n", then, close)
                self.assertRun(result, self.CONSOLE_SHOWN + shown_after, EXIT_LOOP_ENDED,
                               "".join("> " + line + "\n" for line in self.CONSOLE_START.splitlines())
                               + logged_after)

    def test_other_lines_wait_for_the_search(self):
        child = Running([], with_input=True)
        child.send("sd 6\nforce\nusermove e2e4\ngo\n")
        wait_for_log(child, "--> go\n")
        child.send("protover 2\nxboard\n")
        child.read_until("feature done=1\n\n")
        child.send("quit\n")
        result = child.finish()
        self.assertRegex(result.stdout, "^" + re.escape(BANNER) + "move " + MOVE.pattern + "\n\n"
                         + re.escape(FEATURES + "\n") + "$")
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertTrue(result.log.endswith("--> protover 2\n" + logged_lines(FEATURES)
                                            + "--> xboard\n--> \n--> quit\n"))

    def test_sigint_is_still_ignored_during_a_search(self):
        child = Running([], with_input=True)
        child.send(self.XBOARD_START)
        wait_for_log(child, "--> usermove e2e4\n")
        child.signal(signal.SIGINT)
        self.assertTrue(child.still_running_after(SEARCH_START))
        child.send("quit\n")
        self.assertRun(child.finish(timeout=PROMPT_END), BANNER, EXIT_LOOP_ENDED,
                       logged_lines(self.XBOARD_START) + "--> quit\n")


class QuitWithInputOpen(QuorvelTestCase):
    """An interface sends quit and waits for the engine to end before it closes the
    pipe, or never closes it: the engine ends at the quit in every mode."""

    def test_each_mode(self):
        cases = [([], "xboard\nprotover 2\nquit\n"), ([], "uci\nisready\nquit\n"),
                 ([], "quit\n"), (["-i"], "q\n")]
        for args, script in cases:
            with self.subTest(args=args, script=script):
                child = Running(args, with_input=True)
                child.send(script)
                result = child.finish(close_input=False)
                self.assertEqual(result.code, EXIT_LOOP_ENDED)
                self.assertTrue(result.log.endswith(script.splitlines()[-1] + "\n"), result.log)


class MoveNow(QuorvelTestCase):
    """xboard's Move Now, "?", during the engine's search: the search stops and the
    engine plays the best of the root moves it has searched, or the first it
    searches when it has ended none. Idle, "?" asks for nothing."""

    CUT = re.compile(r"--> \?\nthe search was cut short: the move is the best of the root "
                     r"moves it ended\n[0-9]+ moves considered\n"
                     r"\[ *(-?[0-9]+) \] *(?:-?[0-9]+ +([a-h][1-8][a-h][1-8]))?.*\n")

    def test_move_now_plays_at_once(self):
        # Depth 7 on one thread ends some of Black's root moves within the first
        # second, depth 12 on the machine's threads none in any time a test waits.
        for depth, threads, wait in ((7, "1", 1.0), (12, "", SEARCH_START)):
            with self.subTest(depth=depth, threads=threads):
                child = Running([], with_input=True, environment={"QUORVEL_THREADS": threads})
                child.send(f"sd {depth}\nusermove e2e4\n")
                wait_for_log(child, "--> usermove e2e4\n")
                time.sleep(wait)
                asked = time.monotonic()
                child.send("?\n")
                # The banner holds blank lines of its own: the move is what is awaited.
                child.read_until(BANNER + "move ")
                self.assertLess(time.monotonic() - asked, PROMPT_END)
                # The game goes on from the move played.
                child.send("force\nusermove d2d4\nquit\n")
                result = child.finish()
                played = re.fullmatch(re.escape(BANNER) + "move (" + MOVE.pattern + ")\n\n",
                                      result.stdout)
                self.assertIsNotNone(played, result.stdout)
                cut = self.CUT.search(result.log)
                self.assertIsNotNone(cut, result.log)
                if cut.group(1) != "-2147483647":  # a root move had ended: the best of them
                    self.assertEqual(cut.group(2), played.group(1))
                self.assertTrue(result.log.endswith("<-- move " + played.group(1) + "\n"
                                                    "--> force\n--> usermove d2d4\n--> quit\n"),
                                result.log[-300:])

    def test_idle_it_is_ignored(self):
        script = "?\nsd 1\nforce\nusermove e2e4\n?\nusermove d7d5\n?\ngo\n"
        result = run(stdin=script)
        self.assertEqual(result.stdout, BANNER + "move e4d5\n\n")
        self.assertEqual(result.code, EXIT_LOOP_ENDED)
        self.assertTrue(result.log.startswith(logged_lines(script)), result.log)
        self.assertNotIn("cut short", result.log)


class SharedLog(QuorvelTestCase):
    """An interface may start the next game's engine in the same directory before the
    last one has quit. The new one empties the log; the old one's later records then
    follow the new one's instead of landing at its old offset behind zero bytes."""

    def test_the_old_engine_appends_behind_the_new_one(self):
        # The old engine has logged more than the new one will before the old one quits.
        # The features reach the log with the next record, so the pong shows them there;
        # a reply is logged after it is sent, so each engine's log is waited for.
        new_script = "xboard\nping 2\nquit\n"
        alone = run(stdin=new_script).log
        with tempfile.TemporaryDirectory(prefix="quorvel-") as directory:
            old = Running([], with_input=True, shared_directory=directory)
            old.send("xboard\nprotover 2\nping 1\n")
            wait_for_log(old, "<-- pong 1\n")
            new = Running([], with_input=True, shared_directory=directory)
            new.send("xboard\nping 2\n")
            wait_for_log(new, "<-- pong 2\n")
            old.send("quit\n")
            old_run = old.finish()
            new.send("quit\n")
            new_run = new.finish()
        self.assertEqual(old_run.code, EXIT_LOOP_ENDED)
        self.assertEqual(new_run.code, EXIT_LOOP_ENDED)
        self.assertNotIn("\0", new_run.log)
        self.assertEqual(new_run.log, alone.replace("--> quit\n", "--> quit\n--> quit\n"))


if __name__ == "__main__":
    unittest.main()
