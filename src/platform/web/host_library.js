// What the engine asks of its host (see host.h), run on the host's own thread: the
// loader's pthreads cannot reach node's process or the page's navigator.
mergeInto(LibraryManager.library, {
  quorvel_host_keeps_files__proxy: "sync",
  quorvel_host_keeps_files: function () {
    return ENVIRONMENT_IS_NODE ? 1 : 0;
  },

  // Node counts the processors the process may run on, so `taskset` is respected; a
  // browser tells only how many logical processors the machine has.
  quorvel_host_processors__proxy: "sync",
  quorvel_host_processors: function () {
    if (ENVIRONMENT_IS_NODE) return require("os").availableParallelism();
    return typeof navigator == "object" ? navigator.hardwareConcurrency | 0 : 0;
  },

  // Node's standard input, paused while the engine's channel is full, reads on.
  quorvel_host_input_wanted__proxy: "async",
  quorvel_host_input_wanted: function () {
    if (Module["resumeInput"]) Module["resumeInput"]();
  },

  // A listener that does nothing takes the place of node's own ending at a SIGINT.
  quorvel_host_ignore_interrupts__proxy: "sync",
  quorvel_host_ignore_interrupts: function () {
    if (!ENVIRONMENT_IS_NODE) return;
    process.removeAllListeners("SIGINT");
    process.on("SIGINT", function () {});
  },

  quorvel_host_end_as_stop_requested__proxy: "sync",
  quorvel_host_end_as_stop_requested: function () {
    var name = Module["stopNoted"];
    process.removeAllListeners(name);
    process.kill(process.pid, name);
  },
});
