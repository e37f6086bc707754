// The engine in its worker, spoken to in UCI: one message per line each way. One
// search runs at a time; a new one waits for the last one's bestmove, and a search
// given up (new game, take-back, a changed position) still ends by its bestmove,
// whose move is then passed over.

// The threaded build needs SharedArrayBuffer, which a page has only when it is
// cross-origin isolated; elsewhere the single-threaded build runs.
export function chooseFlavour() {
  return globalThis.crossOriginIsolated ? "threaded" : "single";
}

export function engineUrl(flavour) {
  return `engine/${flavour}/quorvel.js`;
}

const NO_MOVE = "0000";

export class Engine {
  constructor(flavour, { onLine = () => {}, onEnd = () => {} } = {}) {
    this.flavour = flavour;
    this.options = new Map();
    this.onLine = onLine;
    this.onEnd = onEnd;
    this.waiters = [];  // each: (line) => true once it has what it waited for
    this.searching = Promise.resolve();
    this.current = null;
    this.ended = false;
    this.worker = new Worker(engineUrl(flavour));
    this.worker.onmessage = (event) => this.receive(String(event.data));
    this.worker.onerror = (event) => this.end(`the engine failed: ${event.message || "no message"}`);
  }

  receive(line) {
    this.onLine(line);
    this.waiters = this.waiters.filter((waiter) => !waiter(line));
  }

  end(reason) {
    if (this.ended) return;
    this.ended = true;
    this.onEnd(reason);
    for (const waiter of this.waiters.splice(0)) waiter(null);
  }

  send(line) {
    if (!this.ended) this.worker.postMessage(line);
  }

  // Resolves with the first line that `accept` takes, or null once the engine ended.
  waitFor(accept) {
    return new Promise((resolve) => {
      this.waiters.push((line) => {
        if (line === null) return resolve(null), true;
        if (!accept(line)) return false;
        resolve(line);
        return true;
      });
    });
  }

  async start() {
    const done = this.waitFor((line) => {
      const option = /^option name (.+?) type (\w+)(?: default (\S+))?(?: min (\S+) max (\S+))?/.exec(line);
      if (option) this.options.set(option[1], { type: option[2], default: option[3], max: option[5] });
      return line === "uciok";
    });
    this.send("uci");
    if ((await done) === null) throw new Error("the engine ended before it was ready");
    await this.ready();
  }

  threads() {
    return Number(this.options.get("Threads")?.default ?? 1);
  }

  // Resolves once the engine has read everything before, with the refusals it sent
  // on the way ("info string ... refused ...").
  async ready() {
    const refusals = [];
    const done = this.waitFor((line) => {
      if (/^info string .*(refused|illegal|unknown|takes)/.test(line)) refusals.push(line.slice(12));
      return line === "readyok";
    });
    this.send("isready");
    if ((await done) === null) throw new Error("the engine has ended");
    return refusals;
  }

  // Searches from `fen` after the coordinate `moves`, with `go` as its limits ("depth
  // 3", "movetime 500", "infinite"). `onInfo` gets each info line with a line of
  // play. Resolves with the best move's text (null for none, or a search given up).
  search({ fen, moves = [], go, multiPv = 1 }, onInfo = () => {}) {
    const job = { cancelled: false };
    const run = async () => {
      if (job.cancelled || this.ended) return null;
      this.current = job;
      this.send(`setoption name MultiPV value ${multiPv}`);
      const position = `position fen ${fen}` + (moves.length ? ` moves ${moves.join(" ")}` : "");
      this.send(position);
      const refusals = await this.ready();
      if (refusals.length) throw new Error(`the engine refused the position: ${refusals.join("; ")}`);
      if (job.cancelled) return null;
      // Once given up, the search's last lines belong to a position no longer shown.
      const best = this.waitFor((line) => {
        if (!job.cancelled && line.startsWith("info ") && / pv /.test(line)) onInfo(line);
        return line.startsWith("bestmove");
      });
      this.send(`go ${go}`);
      job.go = true;
      const line = await best;
      this.current = null;
      if (line === null) throw new Error("the engine ended during its search");
      const move = line.split(/\s+/)[1];
      if (job.cancelled) return null;
      return move && move !== NO_MOVE && move !== "(none)" ? move : null;
    };
    const result = this.searching.then(run, run);
    this.searching = result.catch(() => null);
    job.promise = result;
    job.cancel = () => {
      if (job.cancelled) return;
      job.cancelled = true;
      if (this.current === job && job.go) this.send("stop");
    };
    return job;
  }

  quit() {
    this.send("quit");
    this.ended = true;
  }
}

// An info line's parts: depth, multipv, score ({cp} or {mate}, from the side to
// move), nodes, nps and the line of play in coordinates.
export function readInfo(line) {
  const words = line.split(/\s+/);
  const info = { depth: 0, multipv: 1, score: null, nodes: 0, nps: 0, pv: [] };
  for (let i = 1; i < words.length; ++i) {
    const word = words[i];
    if (word === "pv") {
      info.pv = words.slice(i + 1);
      break;
    }
    if (word === "score") {
      info.score = { [words[i + 1]]: Number(words[i + 2]) };
      i += 2;
    } else if (["depth", "multipv", "nodes", "nps", "time"].includes(word)) {
      info[word] = Number(words[++i]);
    }
  }
  return info;
}
