#!/usr/bin/env node
// Depth 6 from the start and from the Sicilian, in one run: the native program, the
// web build under node (threaded and single-threaded) and in headless chromium (the
// threaded flavour on a cross-origin isolated page, the single-threaded one on a page
// without isolation), each with one search thread and the threaded ones with
// `threads` too. The figures are the searches' own times (the last info line's), best
// of a few runs, and their ratios to the native program with as many threads.
//
//   taskset -c 8-11 node web/bench/depth6.js build/src/frontend/quorvel [runs] [threads]
//
// threads defaults to the processors this process may use. Chromium is left out when
// Debian's chromium or the page's packages (npm ci in web/play) are missing.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const POSITIONS = {
  start: "position startpos",
  sicilian: "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 " +
    "c1e3 e7e5 d4b3 c8e6 f2f3 b8d7",
};
const native = path.resolve(process.argv[2]);
const runs = Number(process.argv[3] || 3);
const allThreads = Number(process.argv[4] || os.availableParallelism());
const dist = path.join(__dirname, "..", "dist");
const LOADERS = { threaded: path.join(dist, "quorvel.js"), single: path.join(dist, "single", "quorvel.js") };
const CHROMIUM = "/usr/bin/chromium";
const TIME = /^info depth 6 .* time (\d+) /;

function session(position, threads) {
  return ["uci", `setoption name Threads value ${threads}`, position, "go depth 6"];
}

// The time in ms of one depth-6 search by a program on pipes.
function programTime(command, args, position, threads) {
  return new Promise((resolve, reject) => {
    const engine = spawn(command, args, { stdio: ["pipe", "pipe", "inherit"], cwd: os.tmpdir(),
                                          env: { ...process.env, QUORVEL_THREADS: String(threads) } });
    let text = "";
    let time = null;
    engine.stdout.on("data", (chunk) => {
      text += chunk;
      for (const line of text.split("\n")) {
        const found = TIME.exec(line);
        if (found) time = Number(found[1]);
        if (line.startsWith("bestmove") && time !== null) engine.stdin.end("quit\n");
      }
    });
    engine.on("exit", () => (time === null ? reject(new Error(text)) : resolve(time)));
    engine.stdin.write(session(position, threads).join("\n") + "\n");
  });
}

// Chromium with a page served for each flavour, the threaded one cross-origin
// isolated; null when chromium or the page's packages are missing.
async function openChromium() {
  const playDir = path.join(__dirname, "..", "play");
  let chromium, servePage;
  try {
    const { createRequire } = require("module");
    ({ chromium } = require(createRequire(path.join(playDir, "package.json")).resolve("playwright-core")));
    ({ servePage } = await import(path.join(playDir, "serve.mjs")));
  } catch {
    return null;
  }
  if (!fs.existsSync(CHROMIUM)) return null;
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-bench-"));
  fs.writeFileSync(path.join(root, "index.html"), "<!doctype html><title>bench</title>\n");
  for (const [flavour, loader] of Object.entries(LOADERS)) {
    fs.mkdirSync(path.join(root, flavour));
    for (const name of fs.readdirSync(path.dirname(loader)).filter((name) => /^quorvel\./.test(name)))
      fs.copyFileSync(path.join(path.dirname(loader), name), path.join(root, flavour, name));
  }
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox"] });
  const pages = {};
  const servers = [];
  for (const flavour of Object.keys(LOADERS)) {
    const server = await servePage({ dir: root, port: 0, isolated: flavour === "threaded" });
    servers.push(server);
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    pages[flavour] = page;
  }
  return {
    pages,
    close: async () => {
      await browser.close();
      for (const server of servers) server.close();
      fs.rmSync(root, { recursive: true, force: true });
    },
  };
}

// The time in ms of one depth-6 search by a fresh worker of the page's flavour.
async function workerTime(page, flavour, position, threads) {
  const time = await page.evaluate(async ({ url, lines, pattern }) => {
    const worker = new Worker(url);
    const found = new RegExp(pattern);
    const result = await new Promise((resolve) => {
      let time = null;
      worker.onmessage = (event) => {
        const match = found.exec(event.data);
        if (match) time = Number(match[1]);
        if (event.data.startsWith("bestmove")) resolve(time);
      };
      worker.onerror = () => resolve(null);
      for (const line of lines) worker.postMessage(line);
    });
    worker.terminate();
    return result;
  }, { url: `${flavour}/quorvel.js`, lines: session(position, threads), pattern: TIME.source });
  if (time === null) throw new Error(`chromium's ${flavour} worker gave no depth 6`);
  return time;
}

async function best(measure) {
  let fastest = Infinity;
  for (let run = 0; run < runs; ++run) fastest = Math.min(fastest, await measure());
  return fastest;
}

(async () => {
  const chromium = await openChromium();
  const rows = [];
  for (const [name, position] of Object.entries(POSITIONS)) {
    for (const threads of [1, allThreads]) {
      const ownTime = await best(() => programTime(native, [], position, threads));
      const add = (where, flavour, time) => rows.push({ name, threads, where, flavour, time, ratio: time / ownTime });
      add("native", "", ownTime);
      for (const flavour of threads === 1 ? ["threaded", "single"] : ["threaded"]) {
        add("node", flavour, await best(() => programTime(process.execPath, [LOADERS[flavour]], position, threads)));
        if (chromium) {
          const page = chromium.pages[flavour];
          add("chromium", flavour, await best(() => workerTime(page, flavour, position, threads)));
        }
      }
    }
  }
  if (chromium) await chromium.close();
  console.log(`threads: 1 and ${allThreads}; best of ${runs}; times in ms; ratio to native with as many threads`);
  console.log("| position | threads | where | flavour | ms | / native |");
  console.log("|---|---|---|---|---|---|");
  for (const row of rows) {
    console.log(`| ${row.name} | ${row.threads} | ${row.where} | ${row.flavour || "-"} | ${row.time} | ` +
                `${row.ratio.toFixed(2)} |`);
  }
  for (const name of Object.keys(POSITIONS)) {
    for (const where of ["native", "node", "chromium"]) {
      const of = (threads) => rows.find((row) => row.name === name && row.where === where &&
                                                 row.threads === threads && row.flavour !== "single");
      if (of(1) && of(allThreads))
        console.log(`${name}, ${where}: one thread / ${allThreads} threads = ${(of(1).time / of(allThreads).time).toFixed(2)}`);
    }
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
