#!/usr/bin/env node
// A scripted UCI exchange with an engine through node-uci, a real UCI client
// library: uci, isready, setoption, ucinewgame, debug, register, stray stop and
// ponderhit, position fen ... moves ..., go depth, go depth with searchmoves,
// go movetime, go infinite with isready and stop during the search, refused position
// commands, and quit, in a search too. Every line the engine sends is checked against
// the UCI protocol; every move it names (bestmove, pv, currmove) must be legal, which
// Stockfish's "go perft 1" decides. The transcript is written to transcript.txt in the
// working directory and printed.
//
// Usage: node uci_exchange.js --engine PATH --referee STOCKFISH [--quorvel]
// --quorvel adds what Quorvel itself promises: its id, its options, the exact shape
// of its info lines.
// Exit codes: 0 pass, 1 fail, 77 skip (node-uci or the referee missing).
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const SKIP = 77;
// Bounds for a loaded machine; the engine normally answers within milliseconds.
const PROMPT_MS = 3000;
const MOVETIME_MS = 700;
const INFINITE_RUN_MS = 1500;
const MULTI_PV = 3;
const FIXTURE_DEPTH = 3;

const MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
const INT = /^-?\d+$/;

function skip(message) {
    console.log('SKIP: ' + message);
    process.exit(SKIP);
}

function argument(name) {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : undefined;
}

let Engine;
try {
    ({Engine} = require('node-uci'));
} catch (error) {
    const npm = childProcess.spawnSync('npm', ['--version']).status === 0;
    skip(
        'node-uci is not installed: ' + (npm ? '' : 'install npm (Debian package npm), then ') +
        'npm ci --ignore-scripts --prefix ' + __dirname);
}

const enginePath = argument('--engine');
const refereePath = argument('--referee');
const quorvel = process.argv.includes('--quorvel');
if (!enginePath || !refereePath) {
    console.log('usage: node uci_exchange.js --engine PATH --referee STOCKFISH [--quorvel]');
    process.exit(1);
}
if (!fs.existsSync(refereePath))
    skip('the referee ' + refereePath + ' is not installed (Debian package stockfish)');

// ---- The transcript: every line out and in, with the time since the start.

const started = Date.now();
const transcript = [];
const failures = [];

function note(direction, text) {
    const ms = String(Date.now() - started).padStart(6);
    transcript.push(`${ms} ms ${direction} ${text}`);
}

function fail(step, message) {
    failures.push(`${step}: ${message}`);
    note('!!', `${step}: ${message}`);
}

// Records what the engine receives and sends, in order, as node-uci speaks to it.
// The lines received since the last take() belong to the step that takes them.
// Every engine started, so that one left searching after a failure can be ended.
const startedEngines = [];

class Recorder {
    constructor(engine) {
        startedEngines.push(engine);
        this.received = [];
        this.backlog = '';
        const write = engine.write.bind(engine);
        engine.write = (command) => {
            note('>', command);
            write(command);
        };
        this.engine = engine;
    }

    // Called right after init() has spawned the process, before any output can be read.
    listen() {
        this.engine.proc.stdout.on('data', (chunk) => {
            this.backlog += chunk;
            let end;
            while ((end = this.backlog.indexOf('\n')) >= 0) {
                const line = this.backlog.slice(0, end).replace(/\r$/, '');
                this.backlog = this.backlog.slice(end + 1);
                note('<', line);
                this.received.push({line, at: Date.now()});
            }
        });
    }

    take() {
        const lines = this.received;
        this.received = [];
        return lines;
    }
}

function withDeadline(promise, ms, what) {
    let timer;
    const deadline = new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(new Error(`no answer to ${what} within ${ms} ms`)), ms);
    });
    return Promise.race([promise, deadline]).finally(() => clearTimeout(timer));
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- Stockfish as the referee of the rules.

class Referee {
    constructor(file) {
        this.proc = childProcess.spawn(file, [], {stdio: ['pipe', 'pipe', 'ignore']});
        this.proc.stdout.setEncoding('utf8');
        this.buffer = '';
        this.waiting = null;
        this.proc.stdout.on('data', (chunk) => {
            this.buffer += chunk;
            if (this.waiting && /^Nodes searched: \d+$/m.test(this.buffer)) {
                const text = this.buffer;
                this.buffer = '';
                const resolve = this.waiting;
                this.waiting = null;
                resolve(text);
            }
        });
        this.cache = new Map();
    }

    // The legal moves of a position {fen, moves}, by the full rules.
    async legalMoves(position) {
        const key = positionCommand(position);
        if (!this.cache.has(key)) {
            const reply = new Promise((resolve) => {
                this.waiting = resolve;
            });
            this.proc.stdin.write(`${key}\ngo perft 1\n`);
            const text = await withDeadline(reply, 10000, 'the referee\'s perft');
            const moves =
                [...text.matchAll(/^([a-h][1-8][a-h][1-8][qrbn]?): 1$/gm)].map((m) => m[1]);
            this.cache.set(key, new Set(moves));
        }
        return this.cache.get(key);
    }

    // The first move of the line that the rules do not allow, or null.
    async firstIllegal(position, line) {
        for (let i = 0; i < line.length; i++) {
            const legal = await this.legalMoves(
                {fen: position.fen, moves: position.moves.concat(line.slice(0, i))});
            if (!legal.has(line[i]))
                return {index: i, move: line[i], legal: [...legal].sort().join(' ')};
        }
        return null;
    }

    quit() { this.proc.stdin.end('quit\n'); }
}

function positionCommand(position) {
    const start =
        position.fen === 'startpos' ? 'position startpos' : `position fen ${position.fen}`;
    return position.moves.length ? `${start} moves ${position.moves.join(' ')}` : start;
}

// ---- The protocol's grammar of the engine's lines.

// What follows each info token: a number, a move list to the end of the line, etc.
const INFO_FIELDS = {
    depth: 'int',
    seldepth: 'int',
    time: 'int',
    nodes: 'int',
    multipv: 'int',
    hashfull: 'int',
    nps: 'int',
    tbhits: 'int',
    sbhits: 'int',
    cpuload: 'int',
    currmovenumber: 'int',
    currmove: 'move',
    score: 'score',
    pv: 'moves',
    refutation: 'moves',
    currline: 'moves',
    string: 'rest',
};

// The fields of an info line, or a reason why it breaks the grammar.
function parseInfo(line) {
    const words = line.trim().split(/\s+/);
    if (words[0] !== 'info' || words.length < 2) return {error: 'not an info line with content'};
    const info = {};
    for (let i = 1; i < words.length;) {
        const name = words[i++];
        const kind = INFO_FIELDS[name];
        if (!kind) return {error: `unknown info token "${name}"`};
        if (name in info) return {error: `"${name}" twice`};
        if (kind === 'int') {
            if (!INT.test(words[i] || '') || Number(words[i]) < 0)
                return {error: `"${name}" without a number`};
            info[name] = Number(words[i++]);
        } else if (kind === 'move') {
            if (!MOVE.test(words[i] || '')) return {error: `"${name}" without a move`};
            info[name] = words[i++];
        } else if (kind === 'score') {
            if (!['cp', 'mate'].includes(words[i]) || !INT.test(words[i + 1] || '')) {
                return {error: 'score without cp or mate and a number'};
            }
            info.score = {unit: words[i], value: Number(words[i + 1])};
            i += 2;
            if (['lowerbound', 'upperbound'].includes(words[i])) info.score.bound = words[i++];
        } else if (kind === 'moves') {
            // A move list runs to the next token or the end of the line.
            const moves = [];
            while (i < words.length && MOVE.test(words[i]))
                moves.push(words[i++]);
            if (!moves.length && name === 'pv') return {error: 'pv without a move'};
            info[name] = moves;
        } else {
            info[name] = words.slice(i).join(' ');
            i = words.length;
        }
    }
    if ('seldepth' in info && !('depth' in info)) return {error: 'seldepth without depth'};
    return info;
}

// Quorvel writes each line of a completed depth in one shape.
const QUORVEL_PV_LINE =
    /^info depth (\d+) seldepth \1 multipv \d+ score (cp|mate) -?\d+ nodes \d+ nps \d+ time \d+ pv [a-h][1-8][a-h][1-8][qrbn]?( [a-h][1-8][a-h][1-8][qrbn]?)*$/;
// A depth cut short by the deadline says which depth it was in.
const QUORVEL_CURRMOVE_LINE = /^info (depth \d+ )?currmove [a-h][1-8][a-h][1-8][qrbn]? currmovenumber \d+$/;

// ---- Checks of the lines a step received.

// Lines that must not come at all in a step that expects only `terminator`.
function expectOnly(step, lines, terminator, allowed = () => false) {
    const rest = lines.filter(({line}) => line !== terminator && !allowed(line));
    rest.forEach(({line}) => fail(step, `unexpected line "${line}"`));
    const ends = lines.filter(({line}) => line === terminator).length;
    if (ends !== 1) fail(step, `"${terminator}" ${ends} times instead of once`);
}

function checkUciReply(step, lines, engine) {
    const idAt = lines.findIndex(({line}) => line.startsWith('id '));
    // Text before the first id line is the start-up banner, which UCI clients skip.
    const reply = idAt < 0 ? lines : lines.slice(idAt);
    if (!reply.length || reply[reply.length - 1].line !== 'uciok')
        fail(step, 'the reply does not end with uciok');
    const ids = {};
    const options = new Map();
    for (const {line} of reply.slice(0, -1)) {
        let m;
        if ((m = /^id (name|author) (.+)$/.exec(line))) {
            if (m[1] in ids) fail(step, `id ${m[1]} twice`);
            ids[m[1]] = m[2];
        } else if ((m = /^option name (.+?) type (check|spin|combo|button|string)( .*)?$/.exec(
                        line))) {
            const option = {type: m[2]};
            const rest = m[3] || '';
            const spin = /^ default (-?\d+) min (-?\d+) max (-?\d+)$/.exec(rest);
            if (m[2] === 'spin') {
                if (!spin)
                    fail(step, `spin option without "default D min A max B": "${line}"`);
                else {
                    [option.default, option.min, option.max] = spin.slice(1).map(Number);
                    if (option.default < option.min || option.default > option.max)
                        fail(step, `default outside min..max: "${line}"`);
                }
            } else if (m[2] === 'check' && !/^ default (true|false)$/.test(rest)) {
                fail(step, `check option without a default of true or false: "${line}"`);
            }
            if (options.has(m[1].toLowerCase())) fail(step, `option ${m[1]} twice`);
            options.set(m[1].toLowerCase(), option);
        } else if (line !== '' && line !== 'uciok') {
            fail(step, `a line that is neither id nor option before uciok: "${line}"`);
        }
    }
    if (!ids.name || !ids.author) fail(step, 'id name or id author missing');
    // The client must have read the same.
    if (engine.id.name !== ids.name || engine.id.author !== ids.author) {
        fail(step, `node-uci read id ${JSON.stringify(engine.id)}`);
    }
    for (const name of options.keys()) {
        if (![...engine.options.keys()].some((key) => key.toLowerCase() === name)) {
            fail(step, `node-uci did not read option ${name}`);
        }
    }
    if (quorvel) checkQuorvelOptions(step, ids, options);
    return options;
}

function checkQuorvelOptions(step, ids, options) {
    if (ids.name !== 'Quorvel 0.42') fail(step, `id name "${ids.name}"`);
    if (ids.author !== 'the Quorvel developers') fail(step, `id author "${ids.author}"`);
    const expected = {multipv: {min: 1, max: 8, default: 1}, depth: {min: 1, max: 41, default: 41}};
    for (const [name, bounds] of Object.entries(expected)) {
        const option = options.get(name);
        if (!option || option.type !== 'spin' || option.min !== bounds.min ||
            option.max !== bounds.max || option.default !== bounds.default) {
            fail(
                step,
                `option ${name}: ${JSON.stringify(option)} instead of spin ${
                    JSON.stringify(bounds)}`);
        }
    }
    // Threads: from 1 to the hardware threads (the default may be fewer, as the
    // environment or the affinity mask says).
    const threads = options.get('threads');
    const hardware = os.cpus().length;
    if (threads && (threads.type !== 'spin' || threads.min !== 1 || threads.max > hardware)) {
        fail(
            step,
            `option Threads: ${JSON.stringify(threads)}: from 1 to ${hardware} hardware threads`);
    }
    // The options interfaces set: the cache's size and its button, the sign that the
    // engine ponders, and the reserve for the answer's way to the clock.
    const others = {
        'hash': {type: 'spin', min: 0, max: 16384, default: 256},
        'clear hash': {type: 'button'},
        'ponder': {type: 'check'},
        'move overhead': {type: 'spin', min: 0, max: 10000, default: 50},
        'classic search': {type: 'check'},
    };
    for (const [name, wanted] of Object.entries(others)) {
        const option = options.get(name);
        if (!option || Object.entries(wanted).some(([key, value]) => option[key] !== value))
            fail(
                step,
                `option ${name}: ${JSON.stringify(option)} instead of ${JSON.stringify(wanted)}`);
    }
    // Nothing beyond these.
    for (const name of options.keys()) {
        if (!['multipv', 'depth', 'threads', ...Object.keys(others)].includes(name))
            fail(step, `unexpected option ${name}`);
    }
}

// Checks the lines of one search; returns its info lines with a pv and its bestmove.
async function checkSearch(step, lines, position, referee, {depth, multiPv, searchmoves}) {
    const infos = [];
    let bestmove = null;
    let lastNodes = 0;
    for (const {line} of lines) {
        if (line.startsWith('bestmove')) {
            const m = /^bestmove (\S+)( ponder (\S+))?$/.exec(line);
            if (bestmove) fail(step, 'a second bestmove');
            if (!m || !(MOVE.test(m[1]) || m[1] === '0000'))
                fail(step, `malformed bestmove "${line}"`);
            else
                bestmove = m[1];
            continue;
        }
        if (bestmove) fail(step, `a line after bestmove: "${line}"`);
        if (line === 'readyok') continue;
        const info = parseInfo(line);
        if (info.error) {
            fail(step, `${info.error}: "${line}"`);
            continue;
        }
        if (quorvel && info.pv && !QUORVEL_PV_LINE.test(line))
            fail(step, `info line out of shape: "${line}"`);
        if (quorvel && info.currmove && !QUORVEL_CURRMOVE_LINE.test(line))
            fail(step, `currmove line out of shape: "${line}"`);
        if (info.nodes !== undefined) {
            if (info.nodes < lastNodes) fail(step, `nodes fell from ${lastNodes} to ${info.nodes}`);
            lastNodes = info.nodes;
        }
        if (info.currmove) {
            const legal = await referee.legalMoves(position);
            if (!legal.has(info.currmove))
                fail(step, `currmove ${info.currmove} is not a legal move`);
        }
        if (info.pv) {
            const illegal = await referee.firstIllegal(position, info.pv);
            if (illegal) {
                fail(
                    step,
                    `pv move ${illegal.index + 1} (${illegal.move}) is illegal: "${
                        line}"; legal there: ${illegal.legal}`);
            }
            if (!info.score || info.score.bound) continue;
            infos.push(info);
        }
    }
    if (!bestmove) {
        fail(step, 'no bestmove');
        return {infos, bestmove};
    }
    const legal = await referee.legalMoves(position);
    if (bestmove !== '0000' && !legal.has(bestmove))
        fail(step, `bestmove ${bestmove} is not legal`);
    if (!infos.length) {
        fail(step, 'no info line with a score and a pv');
        return {infos, bestmove};
    }
    if (!quorvel) return {infos, bestmove, deepest: infos[infos.length - 1]};
    // Quorvel prints each completed depth once, whole: multipv 1..k in order, scores
    // not rising. (Others may print a depth again, or part of one a stop cut short.)
    const byDepth = new Map();
    for (const info of infos) {
        if (!byDepth.has(info.depth)) byDepth.set(info.depth, []);
        byDepth.get(info.depth).push(info);
    }
    const depths = [...byDepth.keys()];
    const wanted = Math.min(multiPv, searchmoves ? searchmoves.length : legal.size);
    depths.forEach((d, i) => {
        if (i > 0 && d <= depths[i - 1]) fail(step, `depth ${d} after depth ${depths[i - 1]}`);
        const group = byDepth.get(d);
        if (group.length !== wanted)
            fail(step, `depth ${d}: ${group.length} lines instead of ${wanted}`);
        group.forEach((info, k) => {
            if ((info.multipv || 1) !== k + 1)
                fail(step, `depth ${d}: multipv ${info.multipv} in place ${k + 1}`);
            if (k > 0 && info.score.value > group[k - 1].score.value)
                fail(step, `depth ${d}: line ${k + 1} scores above line ${k}`);
        });
    });
    if (depth !== undefined &&
        depths.join() !== Array.from({length: depth}, (_, i) => i + 1).join()) {
        fail(step, `depths ${depths.join(',')} instead of 1..${depth}`);
    }
    if (searchmoves) {
        for (const info of infos.filter((i) => !searchmoves.includes(i.pv[0]))) {
            fail(step, `a line starts with ${info.pv[0]}, outside searchmoves`);
        }
    }
    const deepest = byDepth.get(depths[depths.length - 1])[0];
    if (deepest.pv[0] !== bestmove)
        fail(
            step,
            `bestmove ${bestmove} is not the first move of the deepest line ${deepest.pv[0]}`);
    return {infos, bestmove, deepest};
}

// ---- The exchange.

// White castles short and promotes to a knight that gives check: Black, to move,
// is a rook and a knight down and has five king moves. After e7e8q instead, Black
// is not in check, is a queen down and has two.
const FIXTURE = '8/4P1k1/8/8/8/8/8/4K2R w K - 0 1';
const FIXTURE_MOVES = ['e1g1', 'g7h6', 'f1f2', 'h6g7', 'e7e8n'];

async function exchange(workdir, referee) {
    const engine = new Engine(enginePath);
    const recorder = new Recorder(engine);
    let step = 'uci';
    const booting = engine.init();
    recorder.listen();
    await withDeadline(booting, PROMPT_MS * 3, 'uci');
    const options = checkUciReply(step, recorder.take(), engine);

    step = 'isready';
    await withDeadline(engine.isready(), PROMPT_MS, step);
    expectOnly(step, recorder.take(), 'readyok');

    step = 'setoption MultiPV';
    const multiPvName = [...engine.options.keys()].find((k) => k.toLowerCase() === 'multipv');
    if (!multiPvName) fail(step, 'no MultiPV option');
    await withDeadline(
        engine.setoption(multiPvName || 'MultiPV', String(MULTI_PV)), PROMPT_MS, step);
    expectOnly(step, recorder.take(), 'readyok');

    // Commands with no reply, some of them out of place: only the readyok that follows.
    for (const command
             of ['ucinewgame', 'debug on', 'debug off', 'register later', 'stop', 'ponderhit']) {
        step = command;
        await withDeadline(engine.sendCmd(command), PROMPT_MS, step);
        expectOnly(step, recorder.take(), 'readyok');
    }

    // The fixture: a FEN with a castling right, castling, a promotion to a knight.
    const knight = {fen: FIXTURE, moves: FIXTURE_MOVES};
    step = 'position fen ... moves ... e7e8n';
    await withDeadline(engine.position(knight.fen, knight.moves), PROMPT_MS, step);
    expectOnly(step, recorder.take(), 'readyok');

    step = `go depth ${FIXTURE_DEPTH} (knight)`;
    await withDeadline(engine.go({depth: FIXTURE_DEPTH}), PROMPT_MS * 5, step);
    const withKnight = await checkSearch(
        step, recorder.take(), knight, referee, {depth: FIXTURE_DEPTH, multiPv: MULTI_PV});

    // A refused position leaves no position: go answers no move, with one note, until
    // a position is accepted; then the same search as before.
    // (Other engines refuse in ways of their own.)
    const refusals = !quorvel ? [] : [
        ['a move the position does not allow', knight.fen, knight.moves.concat(['g7f7'])],
        ['a malformed FEN', '8/8/8 w - - 0 1', []],
        ['an unknown word among the moves', knight.fen, knight.moves.concat(['castles'])],
    ];
    for (const [what, fen, moves] of refusals) {
        step = `position with ${what}`;
        await withDeadline(engine.position(fen, moves), PROMPT_MS, step);
        const lines = recorder.take();
        const strings = lines.filter(({line}) => line.startsWith('info string '));
        if (strings.length !== 1) fail(step, `${strings.length} info string lines instead of one`);
        expectOnly(step, lines, 'readyok', (line) => line.startsWith('info string '));
        if (!quorvel) continue;
        step = `go depth ${FIXTURE_DEPTH} after a position with ${what}`;
        const answer = await withDeadline(engine.go({depth: FIXTURE_DEPTH}), PROMPT_MS, step);
        const replies = recorder.take().map(({line}) => line);
        if (answer.bestmove !== '0000' && answer.bestmove !== null)
            fail(step, `bestmove ${answer.bestmove} instead of 0000`);
        const expected =
            ['info string no position: the last position command was refused', 'bestmove 0000'];
        if (JSON.stringify(replies.filter((line) => line !== 'readyok')) !==
            JSON.stringify(expected))
            fail(step, `${JSON.stringify(replies)} instead of ${JSON.stringify(expected)}`);
    }
    step = 'position fen ... moves ... (knight) again';
    await withDeadline(engine.position(knight.fen, knight.moves), PROMPT_MS, step);
    expectOnly(step, recorder.take(), 'readyok');
    step = `go depth ${FIXTURE_DEPTH} after the refusals`;
    await withDeadline(engine.go({depth: FIXTURE_DEPTH}), PROMPT_MS * 5, step);
    const again = await checkSearch(
        step, recorder.take(), knight, referee, {depth: FIXTURE_DEPTH, multiPv: MULTI_PV});
    if (quorvel && withKnight.deepest && again.deepest &&
        again.deepest.score.value !== withKnight.deepest.score.value) {
        fail(
            step,
            `score ${again.deepest.score.value} instead of ${
                withKnight.deepest.score.value}: the position changed`);
    }

    const queen = {fen: FIXTURE, moves: FIXTURE_MOVES.slice(0, -1).concat(['e7e8q'])};
    step = 'position fen ... moves ... e7e8q';
    await withDeadline(engine.position(queen.fen, queen.moves), PROMPT_MS, step);
    expectOnly(step, recorder.take(), 'readyok');
    step = 'go depth 1 (queen)';
    await withDeadline(engine.go({depth: 1}), PROMPT_MS, step);
    const withQueen =
        await checkSearch(step, recorder.take(), queen, referee, {depth: 1, multiPv: MULTI_PV});
    // Scores are the side to move's: Black is down, and further down after a queen.
    if (withKnight.infos.length && withQueen.infos.length) {
        const n = withKnight.infos[0].score.value;
        const q = withQueen.infos[0].score.value;
        if (!(n < 0)) fail(step, `Black, a rook and a knight down, scores ${n}`);
        if (!(q < n))
            fail(step, `a queen promotion scores ${q}, no worse for Black than a knight's ${n}`);
    }

    const opening = {fen: 'startpos', moves: ['e2e4', 'e7e5']};
    step = 'position startpos moves e2e4 e7e5';
    await withDeadline(engine.position('startpos', opening.moves), PROMPT_MS, step);
    expectOnly(step, recorder.take(), 'readyok');

    const searchmoves = ['d2d4', 'g1f3'];
    step = `go depth 2 searchmoves ${searchmoves.join(' ')}`;
    await withDeadline(engine.go({depth: 2, searchmoves}), PROMPT_MS, step);
    const restricted = await checkSearch(
        step, recorder.take(), opening, referee, {depth: 2, multiPv: MULTI_PV, searchmoves});
    if (restricted.bestmove && !searchmoves.includes(restricted.bestmove)) {
        fail(step, `bestmove ${restricted.bestmove} outside searchmoves`);
    }

    step = `go movetime ${MOVETIME_MS}`;
    const sent = Date.now();
    await withDeadline(engine.go({movetime: MOVETIME_MS}), MOVETIME_MS + PROMPT_MS, step);
    const movetimeLines = recorder.take();
    const took = movetimeLines[movetimeLines.length - 1].at - sent;
    await checkSearch(step, movetimeLines, opening, referee, {multiPv: MULTI_PV});
    note('--', `${step}: bestmove after ${took} ms`);

    step = 'go infinite, isready, stop';
    const emitter = engine.goInfinite();
    let deepest = 0;
    emitter.on('data', (data) => {
        if (data.depth && data.pv) deepest = Math.max(deepest, data.depth);
    });
    await sleep(INFINITE_RUN_MS / 2);
    const readyAsked = Date.now();
    await withDeadline(engine.isready(), PROMPT_MS, 'isready during the search');
    note('--', `readyok during the search after ${Date.now() - readyAsked} ms`);
    await sleep(INFINITE_RUN_MS / 2);
    const early = recorder.received.filter(({line}) => line.startsWith('bestmove'));
    if (early.length) fail(step, 'bestmove before stop in an infinite search');
    const stopAsked = Date.now();
    await withDeadline(engine.stop(), PROMPT_MS, 'stop');
    const stopped = Date.now() - stopAsked;
    note('--', `bestmove ${stopped} ms after stop, deepest line seen at depth ${deepest}`);
    const infiniteLines = recorder.take();
    if (infiniteLines.filter(({line}) => line === 'readyok').length !== 1)
        fail(step, 'not one readyok during the search');
    await checkSearch(step, infiniteLines, opening, referee, {multiPv: MULTI_PV});

    step = 'quit';
    await withDeadline(engine.quit(), PROMPT_MS, step);
    recorder.take().forEach(({line}) => fail(step, `a line after quit: "${line}"`));
    return options;
}

// A second engine, told to quit in the middle of an infinite search.
async function quitDuringSearch() {
    const engine = new Engine(enginePath);
    const recorder = new Recorder(engine);
    const booting = engine.init();
    recorder.listen();
    await withDeadline(booting, PROMPT_MS * 3, 'uci');
    await withDeadline(engine.isready(), PROMPT_MS, 'isready');
    await withDeadline(engine.position('startpos', []), PROMPT_MS, 'position startpos');
    recorder.take();
    engine.goInfinite();
    await sleep(INFINITE_RUN_MS / 2);
    const asked = Date.now();
    await withDeadline(engine.quit(), PROMPT_MS, 'quit during a search');
    note('--', `the engine ended ${Date.now() - asked} ms after quit`);
}

async function main() {
    const workdir = process.cwd();
    const referee = new Referee(refereePath);
    try {
        await exchange(workdir, referee);
        await quitDuringSearch();
    } catch (error) {
        fail('exchange', error.message);
    } finally {
        referee.quit();
        for (const engine of startedEngines) {
            if (engine.proc && engine.proc.exitCode === null) engine.proc.kill();
        }
    }
    fs.writeFileSync(path.join(workdir, 'transcript.txt'), transcript.join('\n') + '\n');
    console.log(transcript.join('\n'));
    failures.forEach((f) => console.log('FAIL: ' + f));
    console.log(
        `${failures.length ? 'FAILED' : 'passed'}: node-uci exchange, ${failures.length} problems`);
    // The engines may still hold pipes open after a failure.
    process.exit(failures.length ? 1 : 0);
}

main();
