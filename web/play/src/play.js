// The page: play Quorvel, watch it think, and analyse any position with it.
// chess.js keeps the game (the person's legal moves, SAN and PGN), chessground
// draws the board, and the engine runs in its worker (engine.js).
import { Chess, DEFAULT_POSITION, validateFen } from "chess.js";
import { Chessground } from "chessground";
import { Engine, chooseFlavour, readInfo } from "./engine.js";

const $ = (id) => document.getElementById(id);
const COLOUR_NAME = { w: "White", b: "Black" };
const PROMOTION_RANK = { w: "8", b: "1" };

const page = {
  mode: "play",
  game: new Chess(),
  person: "white",
  job: null,        // the engine's search in progress, if any
  over: null,       // the text that ends the game, once it is over
  analysing: true,
  engine: null,
  lines: new Map(), // multipv → its latest info
};

const board = Chessground($("board"), {
  movable: { free: false, showDests: true, events: { after: onBoardMove } },
  draggable: { showGhost: true },
  animation: { duration: 150 },
  premovable: { enabled: false },
});

// ---- the engine -------------------------------------------------------------

function startEngine() {
  const flavour = chooseFlavour();
  const engine = new Engine(flavour, {
    onLine: (line) => {
      if (line.startsWith("info string")) $("engine-note").textContent = line.slice(12);
    },
    onEnd: (reason) => {
      showEngineStatus(`The engine has stopped: ${reason}`);
      setThinking(false, "The engine has stopped");
    },
  });
  page.engine = engine;
  engine.start().then(
    () => {
      const threads = engine.threads();
      const status = $("engine-status");
      status.dataset.flavour = flavour;
      status.dataset.threads = String(threads);
      showEngineStatus(`Engine: ${flavour === "threaded" ? "threaded" : "single-threaded"}, ` +
                       `${threads} search thread${threads === 1 ? "" : "s"}`);
      newGame();
    },
    (error) => showEngineStatus(`The engine could not start: ${error.message}`));
}

function showEngineStatus(text) {
  $("engine-status").textContent = text;
}

function setThinking(thinking, text) {
  $("thinking").dataset.state = thinking ? "thinking" : "idle";
  $("think-status").textContent = text;
}

function cancelSearch() {
  if (page.job) page.job.cancel();
  page.job = null;
  setThinking(false, "The engine is idle");
}

// The position a search starts from, and the moves since, in coordinates.
function searchRequest(game) {
  const history = game.history({ verbose: true });
  const fen = history.length ? history[0].before : game.fen();
  return { fen, moves: history.map((move) => move.lan), history };
}

// Each info line as it comes: the line's depth, score, nodes, and its moves in SAN
// from the searched position.
function showInfo(line, fromFen) {
  const info = readInfo(line);
  page.lines.set(info.multipv, info);
  const rows = [...page.lines.keys()].sort((a, b) => a - b).map((k) => {
    const shown = page.lines.get(k);
    return `<tr data-multipv="${k}" data-depth="${shown.depth}"><td>${k}</td><td>${shown.depth}</td>` +
           `<td class="score">${scoreText(shown.score, fromFen)}</td><td>${shown.nodes.toLocaleString("en")}</td>` +
           `<td class="line">${escapeHtml(sanLine(fromFen, shown.pv))}</td></tr>`;
  });
  $("lines").tBodies[0].innerHTML = rows.join("");
}

function clearLines() {
  page.lines.clear();
  $("lines").tBodies[0].innerHTML = "";
  $("engine-note").textContent = "";
}

// The engine scores from the side to move; the page shows it for White, as a board
// is read, with the engine's own words beside it.
function scoreText(score, fen) {
  if (!score) return "";
  const sign = fen.split(" ")[1] === "w" ? 1 : -1;
  if (score.mate !== undefined) {
    const forWhite = score.mate * sign > 0;
    return `${forWhite ? "White" : "Black"} mates in ${Math.abs(score.mate)} <small>mate ${score.mate}</small>`;
  }
  const pawns = (score.cp * sign) / 100;
  return `${pawns > 0 ? "+" : ""}${pawns.toFixed(2)} <small>cp ${score.cp}</small>`;
}

function sanLine(fen, pv) {
  const game = new Chess(fen);
  const words = [];
  for (const move of pv) {
    try {
      const made = game.move(move);
      const number = made.color === "w" ? `${game.moveNumber()}. ` : words.length === 0 ? `${game.moveNumber() - 1}… ` : "";
      words.push(number + made.san);
    } catch {
      words.push(`(${move}?)`);
      break;
    }
  }
  return words.join(" ");
}

function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
}

// ---- the board --------------------------------------------------------------

function legalDests(game) {
  const dests = new Map();
  for (const move of game.moves({ verbose: true })) {
    if (!dests.has(move.from)) dests.set(move.from, []);
    dests.get(move.from).push(move.to);
  }
  return dests;
}

function showBoard() {
  const game = page.game;
  const turn = game.turn() === "w" ? "white" : "black";
  const last = game.history({ verbose: true }).at(-1);
  let movable;
  if (page.mode === "analyse") movable = turn;
  else if (!page.over && !page.job && turn === page.person) movable = turn;
  board.set({
    fen: game.fen(),
    orientation: page.mode === "play" ? page.person : board.state.orientation,
    turnColor: turn,
    check: game.inCheck() ? turn : false,
    lastMove: last ? [last.from, last.to] : undefined,
    movable: { color: movable, dests: movable ? legalDests(game) : new Map() },
  });
  $("pgn").value = pgnText();
}

function pgnText() {
  const game = page.game;
  game.setHeader("Event", page.mode === "play" ? "Game against Quorvel" : "Analysis with Quorvel");
  game.setHeader("Site", location.host);
  game.setHeader("Date", new Date().toISOString().slice(0, 10).replaceAll("-", "."));
  if (page.mode === "play") {
    game.setHeader("White", page.person === "white" ? "You" : "Quorvel");
    game.setHeader("Black", page.person === "black" ? "You" : "Quorvel");
  }
  game.setHeader("Result", page.over?.result ?? "*");
  return game.pgn();
}

// The promotion piece the person picks; null when they pick none.
function choosePromotion() {
  const dialog = $("promotion");
  dialog.hidden = false;
  return new Promise((resolve) => {
    dialog.onclick = (event) => {
      const role = event.target.dataset?.role;
      if (!role) return;
      dialog.hidden = true;
      resolve(role);
    };
  });
}

async function onBoardMove(from, to) {
  const game = page.game;
  const piece = game.get(from);
  let promotion;
  if (piece?.type === "p" && to[1] === PROMOTION_RANK[piece.color]) {
    promotion = await choosePromotion();
  }
  try {
    game.move({ from, to, promotion });
  } catch {
    showBoard();
    return;
  }
  afterMove();
}

function afterMove() {
  page.over = gameEnd(page.game);
  showBoard();
  showGameStatus();
  if (page.mode === "analyse") return analyse();
  if (!page.over && currentTurn() !== page.person) engineMove();
}

function currentTurn() {
  return page.game.turn() === "w" ? "white" : "black";
}

// What ends the game by the board's rules, or null while it goes on.
function gameEnd(game) {
  const mover = COLOUR_NAME[game.turn()];
  const other = COLOUR_NAME[game.turn() === "w" ? "b" : "w"];
  const winner = game.turn() === "w" ? "0-1" : "1-0";
  if (game.isCheckmate()) return { text: `Checkmate: ${other} wins`, result: winner };
  if (game.isStalemate()) return { text: `Stalemate: ${mover} has no move; a draw`, result: "1/2-1/2" };
  if (game.isInsufficientMaterial()) return { text: "Draw: neither side can mate", result: "1/2-1/2" };
  if (game.isThreefoldRepetition()) return { text: "Draw by threefold repetition", result: "1/2-1/2" };
  if (game.isDrawByFiftyMoves()) return { text: "Draw by the fifty-move rule", result: "1/2-1/2" };
  return null;
}

function showGameStatus() {
  const status = $("game-status");
  status.dataset.over = String(Boolean(page.over));
  if (page.over) status.textContent = `Game over. ${page.over.text}.`;
  else if (page.mode === "analyse") status.textContent = `${COLOUR_NAME[page.game.turn()]} to move`;
  else if (currentTurn() === page.person) status.textContent = `Your move (${COLOUR_NAME[page.game.turn()]})`;
  else status.textContent = "Quorvel is thinking…";
}

// ---- play -------------------------------------------------------------------

async function engineMove() {
  const game = page.game;
  const request = searchRequest(game);
  const fen = game.fen();
  clearLines();
  setThinking(true, "Quorvel is thinking…");
  const job = page.engine.search({ fen: request.fen, moves: request.moves, go: $("level").value },
                                 (line) => showInfo(line, fen));
  page.job = job;
  showBoard();
  let move;
  try {
    move = await job.promise;
  } catch (error) {
    if (page.job !== job) return;
    page.job = null;
    return endGame(`${error.message}`, "*");
  }
  if (job.cancelled || page.job !== job) return;
  page.job = null;
  setThinking(false, "The engine is idle");
  // No move from the engine: by its rules the game has ended here.
  if (!move) return endGame("Quorvel has no move here: by its rules the game has ended", "*");
  try {
    game.move(move);
  } catch {
    return endGame(`Quorvel answered ${move}, which is not a legal move here`, "*");
  }
  afterMove();
}

function endGame(text, result) {
  page.over = { text, result };
  setThinking(false, "The engine is idle");
  showBoard();
  showGameStatus();
}

function newGame() {
  cancelSearch();
  page.game = new Chess();
  page.over = null;
  page.person = $("colour").value;
  clearLines();
  if (page.mode === "analyse") return afterMove();
  showBoard();
  showGameStatus();
  if (currentTurn() !== page.person) engineMove();
}

// Takes back the last move of each side, so that it is the person's move again (or
// only the person's, while the engine thinks about its answer).
function takeBack() {
  const game = page.game;
  cancelSearch();
  page.over = null;
  if (game.history().length === 0) return afterMove();
  game.undo();
  while (currentTurn() !== page.person && game.history().length > 0) game.undo();
  clearLines();
  afterMove();
}

// ---- analyse ----------------------------------------------------------------

function analyse() {
  cancelSearch();
  clearLines();
  $("fen").value = page.game.fen();
  const toggle = $("analyse-toggle");
  toggle.textContent = page.analysing ? "Stop" : "Analyse";
  if (!page.analysing) return;
  if (page.over) return setThinking(false, "No lines: the game is over here");
  const game = page.game;
  const fen = game.fen();
  setThinking(true, "Analysing…");
  const job = page.engine.search({ fen, go: "infinite", multiPv: Number($("multipv").value) },
                                 (line) => showInfo(line, fen));
  page.job = job;
  job.promise.then(
    (move) => {
      if (page.job !== job) return;
      page.job = null;
      setThinking(false, move ? "The analysis has stopped" : "No move: by the engine's rules the game has ended here");
    },
    (error) => {
      if (page.job !== job) return;
      page.job = null;
      setThinking(false, error.message);
    });
}

function setUpFen() {
  const text = $("fen").value.trim();
  const check = validateFen(text);
  if (!check.ok) {
    $("game-status").dataset.over = "false";
    $("game-status").textContent = `That FEN is not a position: ${check.error}`;
    return;
  }
  page.game = new Chess(text);
  page.analysing = true;
  afterMove();
}

function setMode(mode) {
  cancelSearch();
  page.mode = mode;
  $("mode-play").setAttribute("aria-pressed", String(mode === "play"));
  $("mode-analyse").setAttribute("aria-pressed", String(mode === "analyse"));
  $("play-controls").hidden = mode !== "play";
  $("analyse-controls").hidden = mode !== "analyse";
  if (mode === "analyse") {
    page.analysing = true;
    page.over = gameEnd(page.game);
    afterMove();
  } else {
    newGame();
  }
}

// ---- the controls -----------------------------------------------------------

$("new-game").onclick = newGame;
$("take-back").onclick = takeBack;
$("mode-play").onclick = () => setMode("play");
$("mode-analyse").onclick = () => setMode("analyse");
$("set-fen").onclick = setUpFen;
$("fen").onkeydown = (event) => event.key === "Enter" && setUpFen();
$("start-position").onclick = () => {
  $("fen").value = DEFAULT_POSITION;
  setUpFen();
};
$("multipv").onchange = () => page.mode === "analyse" && analyse();
$("analyse-toggle").onclick = () => {
  page.analysing = !page.analysing;
  analyse();
};
$("copy-pgn").onclick = async () => {
  const text = $("pgn").value;
  try {
    await navigator.clipboard.writeText(text);
    $("copy-pgn").textContent = "Copied";
  } catch {
    $("pgn").select();
    $("copy-pgn").textContent = "Select and copy";
  }
  setTimeout(() => ($("copy-pgn").textContent = "Copy PGN"), 1500);
};

showBoard();
startEngine();
