#!/usr/bin/env python3
"""Quorvel plays whole games in PyChess, headless, through PyChess's own engine layer.

PyChess's modules run without a window: engine discovery, initPlayerEngine, GameModel
and TimeModel drive Quorvel exactly as the program does when a user starts a game
against it. The games:
  - four with PyChess's opening book on (its default), two in each colour. PyChess
    then plays the book moves itself and hands Quorvel each position through
    setboard, which Quorvel offers;
  - one from a loaded position with Black, Quorvel, to move;
  - two as White with the book off: "white", "go" from the first move on.
Each game runs in a process of its own, all of them side by side, with private
PyChess settings and a directory of its own for Quorvel's log.txt. Stockfish at
full strength is the opponent, so the games end soon and by the rules.

Every game must end in mate, stalemate or a draw by the rules: no forfeit, no
"can't validate engine move" (PyChess's adjudication), no dead engine, no stall.
Quorvel may refuse nothing PyChess sends, except the idiom's dummy move "a2a3"
on a board where it is not legal (the set-up that follows replaces the board).

Exit codes: 0 pass, 1 fail, 77 skip (PyChess or Stockfish missing).
"""

import json
import os
import re
import subprocess
import sys
import time

from required_programs import require_programs, skip
from xboard_harness import fresh_directory, read_text, script_arguments

# Book on for all of these but the last two; colours as Quorvel plays them.
GAMES = [
    {"name": "book-white-1", "colour": "white", "book": True},
    {"name": "book-white-2", "colour": "white", "book": True},
    {"name": "book-black-1", "colour": "black", "book": True},
    {"name": "book-black-2", "colour": "black", "book": True},
    # The Italian game after 4. d3: both sides may still castle, Black to move.
    {"name": "loaded-black-to-move", "colour": "black", "book": True,
     "fen": "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R b KQkq - 0 4"},
    {"name": "nobook-white-1", "colour": "white", "book": False},
    {"name": "nobook-white-2", "colour": "white", "book": False},
]

# PyChess's strength levels up to 18 send "sd LEVEL"; 20 is the full strength.
QUORVEL_LEVEL = 3
OPPONENT_LEVEL = 20
# A clock that Stockfish plays quickly on; Quorvel searches to its depth regardless.
CLOCK_SECONDS = 30
INCREMENT_SECONDS = 1
# A game normally takes well under a minute; bounds for a loaded machine.
GAME_TIMEOUT_S = 240
PROCESS_TIMEOUT_S = GAME_TIMEOUT_S + 60

# Endings by the rules of chess, under PyChess's names for them.
GOOD_REASONS = {"WON_MATE", "DRAW_STALEMATE", "DRAW_REPETITION", "DRAW_50MOVES",
                "DRAW_INSUFFICIENT"}
# What PyChess's names for the failures mean to its user.
BAD_REASONS = {
    "WON_ADJUDICATION": "an engine move PyChess could not validate",
    "WON_CALLFLAG": "a loss on time",
    "WHITE_ENGINE_DIED": "White's engine died",
    "BLACK_ENGINE_DIED": "Black's engine died",
}


def play(plan, quorvel, stockfish, directory):
    """Plays one game in this process and writes its outcome to result.json."""
    import asyncio

    from gi.repository import GLib

    loop = asyncio.SelectorEventLoop()
    asyncio.set_event_loop(loop)

    from io import StringIO
    from pychess.System import conf
    from pychess.System.Log import log
    from pychess.Players.engineNest import discoverer
    from pychess.Savers import fen as fen_loader, pgn
    from pychess.Utils import const
    from pychess.Utils.GameModel import GameModel
    from pychess.Utils.TimeModel import TimeModel
    from pychess.Variants import variants

    import logging
    warnings = logging.FileHandler(os.path.join(directory, "pychess-warnings.txt"))
    warnings.setLevel(logging.WARNING)
    log.logger.addHandler(warnings)

    reasons = {value: name for name, value in vars(const).items()
               if isinstance(value, int) and re.match(
                   r"(DRAW|WON|ABORTED|ADJOURNED)_|(WHITE|BLACK)_ENGINE_DIED"
                   r"|DISCONNECTED|UNKNOWN_REASON",
                   name)}
    if not plan["book"]:
        conf.set("book_depth_max", 0)

    def pump_glib(context):
        while context.pending():
            context.iteration(False)
        loop.call_later(0.01, pump_glib, context)

    async def game():
        discoverer.addEngine("quorvel", quorvel, "xboard", None, None)
        discoverer.addEngine("stockfish", stockfish, "uci", None, None)
        discovered = asyncio.Event()
        discoverer.connect("all_engines_discovered", lambda *_: discovered.set())
        discoverer.discover()
        await discovered.wait()

        colour = const.WHITE if plan["colour"] == "white" else const.BLACK
        variant = variants[const.NORMALCHESS]
        players = [None, None]
        players[colour] = await discoverer.initPlayerEngine(
            discoverer.getEngineByName("quorvel"), colour, QUORVEL_LEVEL, variant,
            CLOCK_SECONDS, INCREMENT_SECONDS, 0, True)
        players[1 - colour] = await discoverer.initPlayerEngine(
            discoverer.getEngineByName("stockfish"), 1 - colour, OPPONENT_LEVEL, variant,
            CLOCK_SECONDS, INCREMENT_SECONDS, 0, True)
        model = GameModel(TimeModel(CLOCK_SECONDS, INCREMENT_SECONDS), variant)
        model.setPlayers(players)
        ended = asyncio.Event()
        model.connect("game_ended", lambda *_: ended.set())
        if "fen" in plan:
            model.loadAndStart(StringIO(plan["fen"]), fen_loader, 0, -1)
        else:
            model.start()
        try:
            await asyncio.wait_for(ended.wait(), GAME_TIMEOUT_S)
            outcome = {"result": const.reprResult[model.status],
                       "reason": reasons.get(model.reason, str(model.reason))}
        except asyncio.TimeoutError:
            outcome = {"result": "*", "reason": "stall: no end within %d s" % GAME_TIMEOUT_S}
        outcome["plies"] = model.ply - model.lowply
        with open(os.path.join(directory, "result.json"), "w") as stream:
            json.dump(outcome, stream)
        model.save(os.path.join(directory, "game.pgn"), pgn, False)
        # "quit" to both engines. (PyChess's own way, model.terminate(), trips over
        # an asyncio change in Python 3.11 before it sends anything.)
        for player in players:
            player.kill(const.UNKNOWN_REASON)
        await asyncio.sleep(0.5)

    pump_glib(GLib.MainContext.default())
    loop.run_until_complete(game())


def refusals(log_text):
    """Quorvel's "Illegal move" replies, each with the line it refused, except the
    Black-to-move idiom's dummy move right in front of "edit"."""
    lines = [line for line in log_text.splitlines() if line.startswith(("--> ", "<-- "))]
    found = []
    for index, line in enumerate(lines):
        if not line.startswith("<-- Illegal move"):
            continue
        asked = next((l for l in reversed(lines[:index]) if l.startswith("--> ")), "")
        following = next((l for l in lines[index + 1:] if l.startswith("--> ")), "")
        if asked == "--> a2a3" and following == "--> edit":
            continue
        found.append("%s (after %s)" % (line[4:], asked[4:] or "nothing"))
    return found


def start_game(plan, quorvel, stockfish, workdir):
    directory = os.path.join(workdir, plan["name"])
    engine_dir = os.path.join(directory, "quorvel")
    os.makedirs(engine_dir)
    # PyChess runs an engine in the directory of its program: a link of its own
    # keeps each game's log.txt apart.
    link = os.path.join(engine_dir, "quorvel")
    os.symlink(quorvel, link)
    environment = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    for variable, name in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                           ("XDG_CACHE_HOME", "cache"), ("HOME", "home")):
        environment[variable] = os.path.join(directory, name)
        os.makedirs(environment[variable])
    environment.pop("DISPLAY", None)
    output = open(os.path.join(directory, "pychess.out"), "w")
    process = subprocess.Popen(
        [sys.executable, os.path.abspath(__file__), "--play", json.dumps(plan),
         "--quorvel", link, "--stockfish", stockfish, "--workdir", directory],
        cwd=directory, env=environment, stdin=subprocess.DEVNULL, stdout=output,
        stderr=subprocess.STDOUT, start_new_session=True)
    return directory, process, output


def finish_game(plan, directory, process, output, deadline):
    try:
        process.wait(timeout=max(1.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, 9)
        process.wait()
    output.close()
    try:
        with open(os.path.join(directory, "result.json")) as stream:
            outcome = json.load(stream)
    except (OSError, ValueError):
        tail = read_text(os.path.join(directory, "pychess.out")).strip().splitlines()[-5:]
        outcome = {"result": "*", "reason": "no outcome: " + " | ".join(tail), "plies": 0}
    problems = []
    if outcome["reason"] not in GOOD_REASONS:
        meaning = BAD_REASONS.get(outcome["reason"], "not an ending by the rules")
        problems.append("%s %s: %s" % (outcome["result"], outcome["reason"], meaning))
    quorvel_log = read_text(os.path.join(directory, "quorvel", "log.txt"))
    for refusal in refusals(quorvel_log):
        problems.append("Quorvel refused: " + refusal)
    if "--> setboard " not in quorvel_log and plan["book"]:
        problems.append("PyChess never set up a position: the book was not used")
    return outcome, problems


def main():
    args = script_arguments(__doc__.splitlines()[0], ("--stockfish", "--play"))
    if args.play:
        play(json.loads(args.play), args.quorvel, args.stockfish, args.workdir)
        return 0

    probe = subprocess.run([sys.executable, "-c", "import gi, pychess.Utils.GameModel"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           env=dict(os.environ, HOME=os.path.abspath(args.workdir)))
    if probe.returncode != 0:
        skip("PyChess is not importable by %s (Debian package pychess)" % sys.executable)
    stockfish = require_programs("stockfish")["stockfish"]

    quorvel = os.path.abspath(args.quorvel)
    workdir = fresh_directory(args.workdir)

    started = time.monotonic()
    deadline = started + PROCESS_TIMEOUT_S
    running = [(plan,) + start_game(plan, quorvel, stockfish, workdir) for plan in GAMES]
    failures = []
    for plan, directory, process, output in running:
        outcome, problems = finish_game(plan, directory, process, output, deadline)
        print("%-22s Quorvel %s, book %s: %s by %s after %d plies"
              % (plan["name"], plan["colour"], "on" if plan["book"] else "off",
                 outcome["result"], outcome["reason"], outcome["plies"]))
        failures += ["%s: %s (files in %s)" % (plan["name"], problem, directory)
                     for problem in problems]
    for failure in failures:
        print("FAIL: " + failure)
    print("%d games in %.0f s, %d problems" % (len(GAMES), time.monotonic() - started,
                                               len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
