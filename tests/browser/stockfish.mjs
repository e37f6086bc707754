// Stockfish over UCI, as the browser tests' opponent and referee: it chooses the
// person's moves and lists the legal moves of a position.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";

export const STOCKFISH = "/usr/games/stockfish";

export class Stockfish {
  constructor() {
    this.process = spawn(STOCKFISH, [], { stdio: ["pipe", "pipe", "inherit"] });
    this.waiters = [];
    createInterface({ input: this.process.stdout }).on("line", (line) => {
      this.waiters = this.waiters.filter((waiter) => !waiter(line));
    });
  }

  // Sends `lines` and collects what comes back until a line that `last` accepts.
  exchange(lines, last) {
    return new Promise((resolve) => {
      const seen = [];
      this.waiters.push((line) => {
        seen.push(line);
        if (!last(line)) return false;
        resolve(seen);
        return true;
      });
      for (const line of lines) this.process.stdin.write(line + "\n");
    });
  }

  async start() {
    await this.exchange(["uci", "setoption name Threads value 1", "isready"], (l) => l === "readyok");
  }

  async bestMove(fen, go) {
    const lines = await this.exchange([`position fen ${fen}`, `go ${go}`], (l) => l.startsWith("bestmove"));
    return lines.at(-1).split(" ")[1];
  }

  // The position's legal moves in coordinates, as Stockfish's perft lists them.
  async legalMoves(fen) {
    const lines = await this.exchange([`position fen ${fen}`, "go perft 1"], (l) => l.startsWith("Nodes searched"));
    return new Set(lines.filter((l) => /^[a-h][1-8][a-h][1-8][qrbn]?: /.test(l)).map((l) => l.split(":")[0]));
  }

  close() {
    this.process.stdin.end("quit\n");
  }
}
