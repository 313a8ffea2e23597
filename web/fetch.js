// The game's HTTP requests in the page, on the browser's fetch (HttpClientBrowser.cpp hands them
// over to this, the page's main thread, by number). Each is bounded as on the desktop: a total
// timeout, a cap on the body (read in pieces, aborted as soon as it is passed), and cancellation.
// A server of another origin must answer with Access-Control-Allow-Origin, or the browser keeps
// its answer from the page (the request fails as an unreachable one does).
Module.quorvaleFetches = {};
// What became of each request, for the page's tests: address, status, outcome, bytes, time taken.
Module.quorvaleFetchLog = [];
var quorvaleOutcomes = ['done', 'no answer', 'timed out', 'too large', 'cancelled'];

Module.quorvaleFetch = function (id, url, post, body, bodyLength, type, timeoutMs, cap, followRedirects) {
  var address = UTF8ToString(url);
  var controller = new AbortController();
  var entry = { controller: controller, reason: 1, finished: false };
  Module.quorvaleFetches[id] = entry;
  var started = performance.now();
  var status = 0;
  var received = 0;
  var finish = function (outcome, bytes) {
    if (entry.finished) return;
    entry.finished = true;
    clearTimeout(timer);
    delete Module.quorvaleFetches[id];
    Module.quorvaleFetchLog.push({ url: address, status: status, outcome: quorvaleOutcomes[outcome],
                                   bytes: received, ms: Math.round(performance.now() - started) });
    if (Module.quorvaleFetchLog.length > 100) Module.quorvaleFetchLog.shift();
    var pointer = 0;
    var size = bytes ? bytes.length : 0;
    if (size) {
      pointer = Module._malloc(size);
      new Uint8Array(wasmMemory.buffer).set(bytes, pointer);
    }
    Module._quorvale_fetch_done(id, status, pointer, size, outcome);
  };
  var abort = function (reason) {
    entry.reason = reason;
    controller.abort();
    finish(reason);
  };
  entry.abort = abort;
  var timer = setTimeout(function () { abort(2); }, timeoutMs);
  var init = { method: post ? 'POST' : 'GET', signal: controller.signal, credentials: 'omit', cache: 'no-store',
               redirect: followRedirects ? 'follow' : 'error' };
  if (post) {
    // A copy: the game's memory is shared between threads, which fetch does not take.
    init.body = new Uint8Array(wasmMemory.buffer).slice(body, body + bodyLength);
    init.headers = { 'Content-Type': UTF8ToString(type) };
  }
  fetch(address, init).then(function (response) {
    status = response.status;
    var announced = Number(response.headers.get('Content-Length'));
    if (announced > cap) return abort(3);
    var reader = response.body.getReader();
    var pieces = [];
    var pump = function () {
      return reader.read().then(function (part) {
        if (entry.finished) return;
        if (part.done) {
          var bytes = new Uint8Array(received);
          var at = 0;
          pieces.forEach(function (piece) { bytes.set(piece, at); at += piece.length; });
          return finish(0, bytes);
        }
        received += part.value.length;
        if (received > cap) return abort(3);
        pieces.push(part.value);
        return pump();
      });
    };
    return pump();
  }).catch(function () {
    finish(entry.reason);
  });
};

Module.quorvaleFetchCancel = function (id) {
  var entry = Module.quorvaleFetches[id];
  if (entry) entry.abort(4);
};
