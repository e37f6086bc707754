#!/usr/bin/env node
// Depth 6 from the start and from the Sicilian, with one search thread and with all,
// by the native program and by the package's program under node in the same run; the
// figures are the searches' own times (the last info line's), best of a few runs.
//
//   node web/bench/depth6.js build/src/frontend/quorvel [runs]
"use strict";
const { spawn } = require("child_process");
const os = require("os");
const path = require("path");

const POSITIONS = {
  start: "position startpos",
  sicilian: "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 " +
    "c1e3 e7e5 d4b3 c8e6 f2f3 b8d7",
};
const native = path.resolve(process.argv[2]);
const runs = Number(process.argv[3] || 3);
const nodeEntry = path.join(__dirname, "..", "bin", "quorvel.js");
const allThreads = os.availableParallelism();

// The time in ms of one depth-6 search, as the engine reports it.
function searchTime(command, args, position, threads) {
  return new Promise((resolve, reject) => {
    const engine = spawn(command, args, { stdio: ["pipe", "pipe", "inherit"], cwd: os.tmpdir(),
                                          env: { ...process.env, QUORVEL_THREADS: String(threads) } });
    let text = "";
    let time = null;
    engine.stdout.on("data", (chunk) => {
      text += chunk;
      for (const line of text.split("\n")) {
        const found = /^info depth 6 .* time (\d+) /.exec(line);
        if (found) time = Number(found[1]);
        if (line.startsWith("bestmove") && time !== null) engine.stdin.end("quit\n");
      }
    });
    engine.on("exit", () => (time === null ? reject(new Error(text)) : resolve(time)));
    engine.stdin.write(`uci\nsetoption name Threads value ${threads}\n${position}\ngo depth 6\n`);
  });
}

async function best(command, args, position, threads) {
  let fastest = Infinity;
  for (let run = 0; run < runs; ++run)
    fastest = Math.min(fastest, await searchTime(command, args, position, threads));
  return fastest;
}

(async () => {
  console.log(`threads: 1 and ${allThreads}; best of ${runs}; times in ms`);
  console.log("position  threads  native  node  node/native");
  for (const [name, position] of Object.entries(POSITIONS)) {
    const figures = {};
    for (const threads of [1, allThreads]) {
      const ownTime = await best(native, [], position, threads);
      const nodeTime = await best(process.execPath, [nodeEntry], position, threads);
      figures[threads] = nodeTime;
      console.log(`${name.padEnd(9)} ${String(threads).padStart(7)} ${String(ownTime).padStart(7)} ` +
                  `${String(nodeTime).padStart(5)} ${(nodeTime / ownTime).toFixed(2).padStart(12)}`);
    }
    console.log(`${name}: node, one thread / all threads: ${(figures[1] / figures[allThreads]).toFixed(2)}`);
  }
})();
