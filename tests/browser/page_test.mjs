// The page to play and analyse, in Debian's chromium, headless, driven by
// playwright-core: served from a local server, cross-origin isolated for the
// threaded engine and not for the single-threaded one. A whole game with the
// person's moves made on the board by clicks and drags, Stockfish choosing them and
// checking every engine move; an analysis that deepens; a promotion; the worker's
// threads; bad input to the worker; screenshots of each step.
//
//   node page_test.mjs --flavour threaded|single --threaded DIR --single DIR --out DIR
//
// bundles the page with the engine's builds from those folders into DIR/page and
// keeps the screenshots in DIR/screenshots. Exits 77 (skipped) when the page's npm
// packages are not installed, or when the flavour's engine is not built (once the
// page has been seen to say so).
import assert from "node:assert/strict";
import { existsSync, mkdirSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";
import { STOCKFISH, Stockfish } from "./stockfish.mjs";

const SKIP = 77;
const here = dirname(fileURLToPath(import.meta.url));
const playDir = resolve(here, "../../web/play");
const { values: args } = parseArgs({
  options: Object.fromEntries(["flavour", "threaded", "single", "out"].map((name) => [name, { type: "string" }])),
});
const flavour = args.flavour;
assert.ok(["threaded", "single"].includes(flavour), "--flavour is threaded or single");

async function importFromPage(name) {
  try {
    const path = createRequire(join(playDir, "package.json")).resolve(name);
    const module = await import(pathToFileURL(path).href);
    return { ...module.default, ...module };
  } catch {
    console.log(`${name} is not installed (npm ci --ignore-scripts --prefix web/play): skipped`);
    process.exit(SKIP);
  }
}
const { chromium } = await importFromPage("playwright-core");
const { Chess } = await importFromPage("chess.js");
await importFromPage("esbuild");
const { servePage } = await import(pathToFileURL(join(playDir, "serve.mjs")).href);
const { buildPage } = await import(pathToFileURL(join(playDir, "build.mjs")).href);

const CHROMIUM = "/usr/bin/chromium";
for (const [program, packageName] of [[CHROMIUM, "chromium"], [STOCKFISH, "stockfish"]]) {
  if (!existsSync(program)) {
    console.log(`${program} is missing (Debian package ${packageName}): skipped`);
    process.exit(SKIP);
  }
}
const DESKTOP = { viewport: { width: 1280, height: 800 } };
const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };
const WAIT_MS = Number(process.env.PAGE_WAIT_MS ?? 120_000);
const MOST_PLIES = 400;  // a game that has not ended by then hangs
const LEVEL = "depth 2";
const STOCKFISH_GO = "depth 6";
const ANALYSIS_FEN = "r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
const PROMOTION_FEN = "8/P6k/8/8/8/8/8/K7 w - - 0 1";
const REFUSED_FEN = "QQQQQQQQ/QQQQQQQQ/QQ5k/8/8/8/8/K7 w - - 0 1";
const MATED_FEN = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";

const shots = join(args.out, "screenshots");
mkdirSync(shots, { recursive: true });
let shotNumber = 0;
async function shot(page, name) {
  const file = join(shots, `${flavour}-${String(++shotNumber).padStart(2, "0")}-${name}.png`);
  await page.screenshot({ path: file });
}

// ---- the board as a person uses it ---------------------------------------------

async function squareAt(page, square) {
  const box = await page.locator("#board cg-board").boundingBox();
  const orientation = (await page.getAttribute("#board", "class")).includes("orientation-black") ? "black" : "white";
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const x = orientation === "white" ? file : 7 - file;
  const y = orientation === "white" ? 7 - rank : rank;
  return { x: box.x + ((x + 0.5) * box.width) / 8, y: box.y + ((y + 0.5) * box.height) / 8 };
}

// A move by clicks on its two squares, by a drag, or by taps on a phone; then the
// promotion piece from the page's choice.
async function makeMove(page, uci, how) {
  const from = await squareAt(page, uci.slice(0, 2));
  const to = await squareAt(page, uci.slice(2, 4));
  if (how === "tap") {
    await page.touchscreen.tap(from.x, from.y);
    await page.touchscreen.tap(to.x, to.y);
  } else if (how === "drag") {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 4 });
    await page.mouse.move(to.x, to.y, { steps: 4 });
    await page.mouse.up();
  } else {
    await page.mouse.click(from.x, from.y);
    await page.mouse.click(to.x, to.y);
  }
  if (uci.length === 5) await page.click(`#promotion button[data-role="${uci[4]}"]`);
}

// The game as the page's PGN has it.
async function pageGame(page) {
  const game = new Chess();
  game.loadPgn(await page.inputValue("#pgn"));
  return game;
}

// Waits until the page's game has at least `plies` moves.
async function waitForPlies(page, plies) {
  for (const until = Date.now() + WAIT_MS; Date.now() < until;) {
    if ((await pageGame(page)).history().length >= plies) return;
    await page.waitForTimeout(50);
  }
  assert.fail(`the page's game did not reach ${plies} plies`);
}

async function statusText(page) {
  return page.textContent("#game-status");
}

// Waits until the person is to move or the game is over; answers which.
async function waitForTurn(page) {
  await page.waitForFunction(() => {
    const status = document.getElementById("game-status");
    return status.dataset.over === "true" || status.textContent.startsWith("Your move");
  }, null, { timeout: WAIT_MS });
  return (await page.getAttribute("#game-status", "data-over")) === "true" ? "over" : "move";
}

// ---- the steps -------------------------------------------------------------------

async function openPage(browser, url, options) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById("engine-status").dataset.flavour !== "" ||
                                    /could not|stopped/.test(document.getElementById("engine-status").textContent),
                             null, { timeout: WAIT_MS });
  return { context, page, errors };
}

async function checkEngineStarted(page) {
  const status = page.locator("#engine-status");
  assert.equal(await status.getAttribute("data-flavour"), flavour, await status.textContent());
  assert.equal(await page.evaluate(() => crossOriginIsolated), flavour === "threaded");
  const threads = Number(await status.getAttribute("data-threads"));
  const workers = page.workers().length;
  if (flavour === "threaded") {
    assert.ok(threads > 1, `the threaded engine offers ${threads} search threads`);
    assert.ok(workers > 1, `the threaded page runs ${workers} worker`);
  } else {
    assert.equal(threads, 1, "the single-threaded engine searches with one thread");
    assert.equal(workers, 1, "the page without isolation runs one worker");
  }
  console.log(`${flavour}: ${threads} search threads, ${workers} workers`);
}

// A whole game: the person (Stockfish's moves, made on the board) against the engine
// at a low level, every engine move checked by Stockfish; a take-back on the way.
async function playGame(page, stockfish) {
  await page.selectOption("#level", LEVEL);
  await page.selectOption("#colour", "white");
  await page.click("#new-game");
  await shot(page, "new-game");
  let checked = 0;
  let tookBack = false;
  for (let ply = 0; ply < MOST_PLIES; ++ply) {
    if ((await waitForTurn(page)) === "over") break;
    const game = await pageGame(page);
    const history = game.history({ verbose: true });
    // The engine's last answer, checked against Stockfish's legal moves.
    const last = history.at(-1);
    if (last && last.color === "b") {
      const legal = await stockfish.legalMoves(last.before);
      assert.ok(legal.has(last.lan), `the engine's ${last.lan} is legal after ${last.before}`);
      ++checked;
    }
    if (!tookBack && history.length === 4) {
      await page.click("#take-back");
      assert.equal((await pageGame(page)).history().length, 2, "a take-back takes back a move of each side");
      tookBack = true;
      continue;
    }
    const move = await stockfish.bestMove(game.fen(), STOCKFISH_GO);
    await makeMove(page, move, ply % 2 ? "drag" : "click");
    await waitForPlies(page, history.length + 1);
    if (ply === 6) await shot(page, "game-under-way");
  }
  assert.equal(await page.getAttribute("#game-status", "data-over"), "true", "the game ended");
  const end = await statusText(page);
  const game = await pageGame(page);
  console.log(`${flavour}: ${end} after ${game.history().length} plies; ${checked} engine moves checked`);
  assert.match(end, /^Game over\./);
  assert.ok(checked > 3, "the engine made moves that Stockfish checked");
  const pgn = await page.inputValue("#pgn");
  assert.match(pgn, /\[Result "(1-0|0-1|1\/2-1\/2)"\]/);
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await page.click("#copy-pgn");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), pgn, "Copy PGN copies the game");
  await shot(page, "game-over");
}

// The depths of the shown lines, read as they change.
async function lineDepths(page) {
  return page.$$eval("#lines tbody tr", (rows) => rows.map((row) => Number(row.dataset.depth)));
}

async function analyseFen(page, stockfish, fen, lines) {
  await page.click("#mode-analyse");
  await page.selectOption("#multipv", String(lines));
  await page.fill("#fen", fen);
  await page.click("#set-fen");
  await page.waitForFunction((want) => document.querySelectorAll("#lines tbody tr").length === want,
                             lines, { timeout: WAIT_MS });
  const first = Math.min(...(await lineDepths(page)));
  await page.waitForFunction((depth) => {
    const rows = [...document.querySelectorAll("#lines tbody tr")];
    return rows.length > 0 && rows.every((row) => Number(row.dataset.depth) > depth);
  }, first + 1, { timeout: WAIT_MS });
  assert.equal(await page.getAttribute("#thinking", "data-state"), "thinking", "the spinner turns");
  await shot(page, "analysis-deepening");
  const later = await lineDepths(page);
  console.log(`${flavour}: analysis lines went from depth ${first} to ${later.join(", ")}`);
  const legal = await stockfish.legalMoves(fen);
  const shown = await page.$$eval("#lines tbody td.line", (cells) => cells.map((cell) => cell.textContent));
  const firstMoves = new Set();
  for (const text of shown) {
    const san = text.replace(/^\d+\.(\.\.|…)? ?/, "").split(" ")[0];
    const move = new Chess(fen).move(san);
    assert.ok(legal.has(move.lan), `the line ${text} starts with a legal move`);
    firstMoves.add(move.lan);
  }
  assert.equal(firstMoves.size, lines, "each line starts with a move of its own");
  await page.click("#analyse-toggle");
  await page.waitForFunction(() => document.getElementById("thinking").dataset.state === "idle", null,
                             { timeout: WAIT_MS });
}

// The engine scores for the side to move; the page shows the score for White, with
// the engine's words beside it: a rook up with Black to move, and a mate for Black.
const SCORES = [
  { fen: "R7/7k/8/8/8/8/8/K7 b - - 0 1", shown: /^\+5\.00 cp -500$/ },
  { fen: "r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", shown: /^Black mates in 1 mate 1$/ },
];

async function scoresShown(page) {
  await page.selectOption("#multipv", "1");
  for (const { fen, shown } of SCORES) {
    await page.fill("#fen", fen);
    await page.click("#set-fen");
    await page.waitForFunction(() => Number(document.querySelector("#lines tbody tr")?.dataset.depth) >= 3,
                               null, { timeout: WAIT_MS });
    const text = (await page.textContent("#lines tbody td.score")).replace(/\s+/g, " ").trim();
    assert.match(text, shown, `the score shown for ${fen}`);
  }
}

// A pawn made a knight through the page's choice; a mated position shown as the
// game's end rather than searched; a position that chess.js takes and the engine
// refuses (eighteen queens), shown with the engine's reason.
async function promoteAndEnd(page) {
  await page.fill("#fen", PROMOTION_FEN);
  await page.click("#set-fen");
  const from = await squareAt(page, "a7");
  const to = await squareAt(page, "a8");
  await page.mouse.click(from.x, from.y);
  await page.mouse.click(to.x, to.y);
  await page.waitForSelector("#promotion:not([hidden])");
  await shot(page, "promotion-choice");
  await page.click('#promotion button[data-role="n"]');
  await page.waitForFunction(() => document.getElementById("fen").value.startsWith("N7/"), null,
                             { timeout: WAIT_MS });
  await page.fill("#fen", MATED_FEN);
  await page.click("#set-fen");
  await page.waitForFunction(() => document.getElementById("game-status").dataset.over === "true", null,
                             { timeout: WAIT_MS });
  assert.match(await statusText(page), /Checkmate: Black wins/);
  assert.equal(await page.getAttribute("#thinking", "data-state"), "idle");
  await shot(page, "checkmate-shown");
  await page.fill("#fen", REFUSED_FEN);
  await page.click("#set-fen");
  await page.waitForFunction(() => document.getElementById("thinking").dataset.state === "idle" &&
                                   /refused/.test(document.getElementById("think-status").textContent),
                             null, { timeout: WAIT_MS });
  assert.match(await page.textContent("#think-status"), /more than 16 pieces/);
}

// At a phone's size, as Black at a second a move: the engine opens, the board is
// seen from Black's side, a move is made by taps; the page fits the screen.
async function phoneSteps(browser, url, stockfish) {
  const { context, page, errors } = await openPage(browser, url, PHONE);
  await page.selectOption("#level", "movetime 1000");
  await page.selectOption("#colour", "black");
  await page.click("#new-game");
  await shot(page, "phone-start");
  await waitForPlies(page, 1);
  assert.equal(await waitForTurn(page), "move", "the engine opened the game");
  const move = await stockfish.bestMove((await pageGame(page)).fen(), STOCKFISH_GO);
  await makeMove(page, move, "tap");
  await waitForPlies(page, 3);
  assert.equal(await waitForTurn(page), "move", "after a tapped move and the engine's answer");
  const width = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(width <= PHONE.viewport.width, `the page is ${width} pixels wide on a phone`);
  await shot(page, "phone-answered");
  await page.click("#mode-analyse");
  await page.waitForFunction(() => document.querySelectorAll("#lines tbody tr").length > 0, null,
                             { timeout: WAIT_MS });
  await shot(page, "phone-analysis");
  assert.deepEqual(errors, []);
  await context.close();
}

// Bad input to a worker of the page's engine: messages that are not strings, a 1 MB
// line, lines during a search, and quit. The worker answers after each, a search
// after them all gives what a fresh worker gives (depths, scores, nodes, moves
// considered and the move: the lines' moves among equal scores are the engine's
// random choice), and after quit it says nothing.
async function badInput(page) {
  const report = await page.evaluate(async () => {
    const url = `engine/${document.getElementById("engine-status").dataset.flavour}/quorvel.js`;
    const start = () => {
      const worker = new Worker(url);
      const lines = [];
      let waiting = null;
      worker.errors = [];
      worker.onerror = (event) => worker.errors.push(event.message || "error");
      worker.onmessage = (event) => {
        lines.push(event.data);
        if (waiting && waiting.accept(event.data)) waiting.resolve(lines.splice(0));
      };
      worker.until = (accept, ms = 60000) => new Promise((resolve) => {
        waiting = { accept, resolve };
        setTimeout(() => resolve(null), ms);
      });
      return worker;
    };
    const search = async (worker) => {
      worker.postMessage("position startpos moves e2e4 e7e5 g1f3");
      worker.postMessage("go depth 3");
      const lines = await worker.until((line) => line.startsWith("bestmove"));
      return lines && lines.filter((l) => /^(info depth|bestmove|info string moves)/.test(l))
        .map((l) => l.replace(/ nps \d+ time \d+/, "").replace(/ pv .*/, ""));
    };
    const result = {};
    const fresh = start();
    fresh.postMessage("uci");
    await fresh.until((line) => line === "uciok");
    result.fresh = await search(fresh);
    fresh.terminate();

    const worker = start();
    for (const message of [{ uci: true }, 42, null, new ArrayBuffer(16), ["uci"]]) worker.postMessage(message);
    worker.postMessage("uci");
    result.afterNonStrings = (await worker.until((line) => line === "uciok")) !== null;
    worker.postMessage("position " + "x".repeat(1 << 20));
    worker.postMessage("isready");
    result.afterLongLine = (await worker.until((line) => line === "readyok")) !== null;
    worker.postMessage("position startpos");
    worker.postMessage("go infinite");
    await new Promise((resolve) => setTimeout(resolve, 300));
    for (const line of ["isready", "position startpos moves e2e4", "setoption name MultiPV value 3", "go depth 2",
                        "banana", "x".repeat(100000)]) worker.postMessage(line);
    result.readyDuringSearch = (await worker.until((line) => line === "readyok")) !== null;
    // The stop ends the endless search, and then the search asked for during it runs.
    worker.postMessage("stop");
    let bestMoves = 0;
    result.stopped = (await worker.until((line) => line.startsWith("bestmove") && ++bestMoves === 2)) !== null;
    worker.postMessage("setoption name MultiPV value 1");
    result.after = await search(worker);
    worker.postMessage("quit");
    await new Promise((resolve) => setTimeout(resolve, 500));
    worker.postMessage("isready");
    result.afterQuit = await worker.until(() => true, 1500);
    result.errors = worker.errors;
    return result;
  });
  assert.ok(report.afterNonStrings, "the worker answers uci after messages that are not strings");
  assert.ok(report.afterLongLine, "the worker answers isready after a 1 MB line");
  assert.ok(report.readyDuringSearch, "the worker answers isready during a search");
  assert.ok(report.stopped, "the search stops at stop");
  assert.ok(report.fresh && report.fresh.length > 2, "a fresh worker searches");
  assert.deepEqual(report.after, report.fresh, "after bad input a search gives what a fresh worker gives");
  assert.equal(report.afterQuit, null, "after quit the worker says nothing");
  assert.deepEqual(report.errors, [], "the worker raised no error");
}

// ---- the run ---------------------------------------------------------------------

const { out: pageDir, flavours } = await buildPage({
  out: join(args.out, "page"), threaded: args.threaded, single: args.single,
});
const server = await servePage({ dir: pageDir, port: 0, isolated: flavour === "threaded" });
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox", "--disable-dev-shm-usage"] });
const stockfish = new Stockfish();
async function run() {
  await stockfish.start();
  const { context, page, errors } = await openPage(browser, url, DESKTOP);
  await shot(page, "loaded");
  if (!flavours[flavour]) {
    // No engine to run: the page says so plainly rather than waiting for one.
    assert.match(await page.textContent("#engine-status"), /^The engine could not start/);
    console.log(`${flavour}: no engine built in ${args[flavour]}; the page says: ` +
                `${await page.textContent("#engine-status")}: skipped`);
    process.exitCode = SKIP;
    return;
  }
  await checkEngineStarted(page);
  await playGame(page, stockfish);
  await analyseFen(page, stockfish, ANALYSIS_FEN, 3);
  await scoresShown(page);
  await promoteAndEnd(page);
  await badInput(page);
  assert.deepEqual(errors, [], "the page raised no error");
  await context.close();
  await phoneSteps(browser, url, stockfish);
  console.log(`${flavour}: screenshots in ${shots}`);
}
try {
  await run();
} finally {
  stockfish.close();
  await browser.close();
  server.close();
}
