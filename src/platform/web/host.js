// The host's side of the engine's streams, run by the loader before the module
// starts, on the host's own thread: under node its standard input, output and
// working directory, in a page's worker the worker's messages. The engine's other
// threads (the loader's pthreads) do nothing here.
if (!Module["ENVIRONMENT_IS_PTHREAD"]) {
  (function () {
    var IS_NODE = typeof process == "object" && typeof process.versions == "object" &&
                  typeof process.versions.node == "string";
    var pending = [];  // bytes written and not yet handed on
    var handOn = null;   // passes the pending bytes to the host
    var flushQueued = false;

    function flush() {
      flushQueued = false;
      if (pending.length > 0) handOn();
    }
    // Every byte the engine writes to its standard output, in order. A full line is
    // handed on at once, the rest once the write that holds it is done.
    Module["stdout"] = function (byte) {
      pending.push(byte);
      if (byte == 10) {
        flush();
      } else if (!flushQueued) {
        flushQueued = true;
        queueMicrotask(flush);
      }
    };
    Module["stderr"] = Module["stdout"];
    var exitListeners = [flush];
    Module["onExit"] = function () {
      exitListeners.forEach(function (listener) { listener(); });
    };

    // What arrives for standard input goes into the module's memory and to its queue.
    var ready = false;
    var early = [];
    function giveInput(bytes) {
      if (!ready) return early.push(bytes && bytes.slice());
      if (!Module["_quorvel_host_input"]) return;  // a program that reads no input
      if (bytes === null) return Module["_quorvel_host_input_end"]();
      var at = Module["_malloc"](Math.max(bytes.length, 1));
      HEAPU8.set(bytes, at);
      var full = Module["_quorvel_host_input"](at, bytes.length);
      Module["_free"](at);
      if (full && Module["pauseInput"]) Module["pauseInput"]();
    }
    var whenReady = [];
    Module["onRuntimeInitialized"] = function () {
      ready = true;
      early.splice(0).forEach(giveInput);
      whenReady.forEach(function (start) { start(); });
    };
    if (IS_NODE) {
      var fs = require("fs");
      var path = require("path");
      // Node 18 and later have fetch, which this loader would try on the module's
      // file name; read from the disk, the module needs none.
      if (!Module["wasmBinary"]) {
        Module["wasmBinary"] = fs.readFileSync(__filename.replace(/\.js$/, ".wasm"));
      }
      // The program's name is the script's, as a shell would have started it.
      Module["thisProgram"] = path.basename(process.argv[1] || "quorvel").replace(/\.js$/, "");
      // Node ignores SIGPIPE; a process that writes to a pipe nobody reads ends by it,
      // once a handler of node's own has taken the place of the ignoring.
      function endByBrokenPipe() {
        process.on("SIGPIPE", function () {});
        process.removeAllListeners("SIGPIPE");
        process.kill(process.pid, "SIGPIPE");
      }
      handOn = function () {
        var bytes = Buffer.from(pending.splice(0));
        for (var done = 0; done < bytes.length;) {
          try {
            done += fs.writeSync(1, bytes, done);
          } catch (error) {
            if (error.code === "EPIPE") endByBrokenPipe();
            if (error.code !== "EAGAIN") throw error;
          }
        }
      };
      // SIGINT and SIGTERM are heard from the start, so none slips past before the
      // engine catches them: until it does, one ends node as if it had no listener;
      // after, the first is noted and a second ends node the same way. The engine
      // says it catches them in its memory, which this thread reads without waiting
      // for its own turn.
      function endBySignal(name) {
        process.removeAllListeners(name);
        process.kill(process.pid, name);
      }
      var stopSignals = {SIGINT: 2, SIGTERM: 15};
      Object.keys(stopSignals).forEach(function (name) {
        process.on(name, function () {
          var caught = Module["_quorvel_stop_requests_caught"];
          if (!ready || !caught || !caught() || Module["stopNoted"]) return endBySignal(name);
          Module["stopNoted"] = name;
          Module["_quorvel_note_stop_request"](stopSignals[name]);
        });
      });
      Module["preRun"] = [function () {
        Object.assign(ENV, process.env);
        // The working directory is the host's, at the same path, so the log goes there.
        var directory = process.cwd();
        FS.mkdirTree(directory);
        FS.mount(NODEFS, {root: directory}, directory);
        FS.chdir(directory);
      }];
      // Standard input is node's stream, once the module is there, and paused while
      // the engine's channel is full: what it has no room for yet waits in the pipe.
      // A read of node's own file system would not do: it blocks a thread of node's
      // pool in the pipe, and node's exit waits for that thread, so the program
      // would end at `quit` only once the interface closed the pipe.
      var inputEnded = false;
      function endInput() {
        if (inputEnded) return;
        inputEnded = true;
        giveInput(null);
      }
      function readInput() {
        process.stdin.on("data", function (bytes) { giveInput(new Uint8Array(bytes)); });
        process.stdin.on("end", endInput);
        process.stdin.on("error", endInput);
      }
      Module["pauseInput"] = function () { process.stdin.pause(); };
      Module["resumeInput"] = function () {
        if (!inputEnded) process.stdin.resume();
      };
      whenReady.push(readInput);
    } else if (typeof self == "object" && typeof importScripts == "function") {
      // In a page's worker each message is a line of input, and each line of output
      // goes back as a message without its newline. What is not a string is no line.
      var decoder = new TextDecoder();
      var encoder = new TextEncoder();
      handOn = function () {
        var end;
        while ((end = pending.indexOf(10)) >= 0) {
          var line = pending.splice(0, end + 1);
          self.postMessage(decoder.decode(new Uint8Array(line.slice(0, end))));
        }
      };
      exitListeners.push(function () {
        if (pending.length > 0) pending.push(10);
        handOn();
        self.close();
      });
      self.onmessage = function (event) {
        if (typeof event.data == "string") giveInput(encoder.encode(event.data + "\n"));
      };
    } else {
      handOn = function () { pending.length = 0; };
    }
  })();
}
