// The web build's two flavours under node and the native program search alike: the
// same `go depth 5` gives every depth's line and score, the moves considered and the
// move, byte for byte but the times. The single-threaded flavour and the native
// program search on one thread, so their nodes (the work done) agree too; the
// threaded flavour searches on four, whose work differs. Ties are broken by a seed taken from the
// clock's second when the search starts, so the three are told to go at once, early
// in a second.
//
// Then the single-threaded flavour, whose threads take turns on one, hears what is
// sent while it searches: isready is answered, and stop ends the search at once.
//
//   node flavours_agree.mjs --native PROGRAM --threaded LOADER --single LOADER
//
// Exits 77 (skipped) when the native program or the single-threaded flavour is not
// built.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";

const SKIP = 77;
const { values: args } = parseArgs({
  options: Object.fromEntries(["native", "threaded", "single"].map((name) => [name, { type: "string" }])),
});
for (const name of ["native", "threaded", "single"]) {
  args[name] = resolve(args[name] ?? "");
  if (!existsSync(args[name])) {
    console.log(`no ${name} program at ${args[name]}: skipped`);
    process.exit(SKIP);
  }
}

const POSITIONS = [
  "position startpos",
  // The Sicilian of the search benchmark: captures at every depth.
  "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 b8d7",
  // A few pieces left, a promotion and checks in reach.
  "position fen 8/2P3k1/8/3K4/8/8/5p2/4R3 w - - 0 1",
];
const WAIT_MS = 60_000;

// An engine on pipes: its lines as they come, and a wait for one that matches.
class Engine {
  constructor(command, commandArgs, threads) {
    this.lines = [];
    this.waiters = [];
    this.process = spawn(command, commandArgs, {
      cwd: mkdtempSync(join(tmpdir(), "quorvel-flavours-")),
      env: { ...process.env, QUORVEL_THREADS: String(threads) },
      stdio: ["pipe", "pipe", "inherit"],
    });
    let rest = "";
    this.process.stdout.on("data", (chunk) => {
      const parts = (rest + chunk).split("\n");
      rest = parts.pop();
      for (const line of parts) this.take(line);
    });
    this.ended = new Promise((resolve) => this.process.on("exit", resolve));
  }

  take(line) {
    this.lines.push(line);
    this.waiters = this.waiters.filter((waiter) => !waiter(line));
  }

  send(text) {
    this.process.stdin.write(text);
  }

  waitFor(pattern, what) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${what} within ${WAIT_MS} ms`)), WAIT_MS);
      this.waiters.push((line) => {
        if (!pattern.test(line)) return false;
        clearTimeout(timer);
        resolve(line);
        return true;
      });
    });
  }

  async close() {
    this.process.stdin.end("quit\n");
    await this.ended;
  }
}

// What the search gives, without what the clock decides: times, speeds, and the
// reports of the root move being searched, which come once a depth takes a second.
function searchLines(lines, from) {
  return lines
    .slice(from)
    .filter((line) => /^(info|bestmove)/.test(line) && !/ currmove /.test(line))
    .map((line) => line.replace(/ nps \d+ time \d+/, ""));
}

function withoutNodes(lines) {
  return lines.map((line) => line.replace(/ nodes \d+/, ""));
}

// Resolves early in a second, so that searches told to go now start in the same one.
async function earlyInASecond() {
  for (;;) {
    const millisecond = Date.now() % 1000;
    if (millisecond >= 20 && millisecond < 120) return;
    await new Promise((resolve) => setTimeout(resolve, millisecond < 20 ? 20 - millisecond : 1020 - millisecond));
  }
}

async function searchesAgree() {
  const engines = {
    native: new Engine(args.native, [], 1),
    threaded: new Engine(process.execPath, [args.threaded], 4),
    single: new Engine(process.execPath, [args.single], 1),
  };
  const all = Object.values(engines);
  for (const [index, position] of POSITIONS.entries()) {
    const before = index === 0 ? "uci" : "ucinewgame";
    for (const engine of all) engine.send(`${before}\n${position}\nisready\n`);
    await Promise.all(all.map((engine) => engine.waitFor(/^readyok$/, "readyok")));
    const starts = all.map((engine) => engine.lines.length);
    await earlyInASecond();
    for (const engine of all) engine.send("go depth 5\n");
    await Promise.all(all.map((engine) => engine.waitFor(/^bestmove /, "bestmove")));
    const [native, threaded, single] = all.map((engine, index) => searchLines(engine.lines, starts[index]));
    assert.ok(native.some((line) => /^info depth 5 /.test(line)), `${position}: depth 5 reported`);
    assert.deepEqual(withoutNodes(threaded), withoutNodes(native), `${position}: the threaded flavour as natively`);
    assert.deepEqual(single, native, `${position}: the single-threaded flavour as natively`);
  }
  await Promise.all(all.map((engine) => engine.close()));
}

// A search far deeper than it can finish hears isready and stop while it runs.
async function singleHearsDuringSearch() {
  const engine = new Engine(process.execPath, [args.single], 1);
  engine.send("uci\nposition startpos\nisready\n");
  await engine.waitFor(/^readyok$/, "readyok");
  engine.send("go depth 12\n");
  await engine.waitFor(/^info depth 5 /, "depth 5");
  engine.send("isready\n");
  await engine.waitFor(/^readyok$/, "readyok during the search");
  const stopped = Date.now();
  engine.send("stop\n");
  const best = await engine.waitFor(/^bestmove /, "bestmove after stop");
  assert.match(best, /^bestmove [a-h][1-8][a-h][1-8]/);
  assert.ok(Date.now() - stopped < 5000, "stop is heard within a few turns");
  // The engine is ready for the next search, which answers as usual.
  engine.send("go depth 3\n");
  await engine.waitFor(/^bestmove /, "the next search's bestmove");
  await engine.close();
}

await searchesAgree();
await singleHearsDuringSearch();
console.log("the flavours agree with the native program; the single-threaded one hears a search's input");
