// The host's side of the threads' turns in the single-threaded build
// (cooperative_threads.cpp): a pause in which the host's event loop runs once, for
// the messages and input that wait, and no longer. A timer would do it too, but a
// browser holds a timer set from a timer back for 4 ms.
mergeInto(LibraryManager.library, {
  $quorvelPauses: null,
  quorvel_host_pause__deps: ["$quorvelPauses"],
  quorvel_host_pause: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      if (ENVIRONMENT_IS_NODE) return setImmediate(wakeUp);
      if (!quorvelPauses) quorvelPauses = new MessageChannel();
      quorvelPauses.port1.onmessage = function () { wakeUp(); };
      quorvelPauses.port2.postMessage(0);
    });
  },
});
