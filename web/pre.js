// Runs before the game: the saved state lives in the browser's IndexedDB, mounted at /data and
// read in before main starts; quorvaleSyncStores writes it back after the stores commit.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // The page's address sets what the desktop reads from its environment: ?QUORVALE_AD_SERVER=…
  new URLSearchParams(location.search).forEach(function (value, name) {
    if (/^QUORVALE_[A-Z0-9_]+$/.test(name)) ENV[name] = value;
  });
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('quorvale-data');
  FS.syncfs(true, function (error) {
    if (error) console.error('quorvale: the saved state cannot be read: ' + error);
    removeRunDependency('quorvale-data');
  });
});

// One write at a time; a commit during a write is written by the next one.
Module.quorvaleSyncs = 0;
Module.quorvaleSyncStores = function () {
  if (Module.quorvaleSyncing) { Module.quorvaleSyncAgain = true; return; }
  Module.quorvaleSyncing = true;
  FS.syncfs(false, function (error) {
    Module.quorvaleSyncing = false;
    if (error) console.error('quorvale: the saved state cannot be written: ' + error);
    else Module.quorvaleSyncs++;
    if (Module.quorvaleSyncAgain) { Module.quorvaleSyncAgain = false; Module.quorvaleSyncStores(); }
  });
};

// The page's state for tests: scene, panels, overlays, current stage.
Module.quorvaleState = function () {
  return JSON.parse(UTF8ToString(Module._quorvale_state()));
};

// The event log's lines reach the browser's storage a little after the last one was written (a
// burst of events costs one write), and at most a few seconds after the first; a hidden tab
// writes at once (shell.html).
Module.quorvaleLogWritten = function () {
  var now = performance.now();
  if (!Module.quorvaleLogSince) Module.quorvaleLogSince = now;
  clearTimeout(Module.quorvaleLogTimer);
  var wait = Math.max(0, Math.min(2000, Module.quorvaleLogSince + 8000 - now));
  Module.quorvaleLogTimer = setTimeout(function () {
    Module.quorvaleLogSince = 0;
    Module.quorvaleSyncStores();
  }, wait);
};

// Hands text to the game's code: the page's main thread, as a string in the game's memory.
function quorvaleDeliver(exported, text) {
  var bytes = new TextEncoder().encode(text);
  var pointer = Module._malloc(bytes.length + 1);
  var heap = new Uint8Array(wasmMemory.buffer);
  heap.set(bytes, pointer);
  heap[pointer + bytes.length] = 0;
  exported(pointer);
  Module._free(pointer);
}

// The clipboard. A copy is refused at once where the browser would refuse it: no clipboard (an
// insecure page), the permission denied, or no gesture of the player's still in effect.
// The page's threads load this file too: only the page itself (with a document) listens.
var quorvaleOnPage = typeof document !== 'undefined';
Module.quorvaleClipboardDenied = false;
if (quorvaleOnPage && navigator.permissions && navigator.permissions.query) {
  navigator.permissions.query({ name: 'clipboard-write' }).then(function (status) {
    var update = function () { Module.quorvaleClipboardDenied = status.state === 'denied'; };
    update();
    status.onchange = update;
  }, function () {});
}
Module.quorvaleCopies = [];
Module.quorvaleCopy = function (text) {
  if (!navigator.clipboard || !navigator.clipboard.writeText || Module.quorvaleClipboardDenied) return false;
  if (navigator.userActivation && !navigator.userActivation.isActive) return false;
  navigator.clipboard.writeText(text).then(function () {
    Module.quorvaleCopies.push(text);
  }, function (error) {
    console.warn('quorvale: the clipboard refused the text: ' + error);
    Module._quorvale_clipboard_refused();
  });
  return true;
};
Module.quorvaleReadClipboard = function () {
  if (!navigator.clipboard || !navigator.clipboard.readText) return;
  navigator.clipboard.readText().then(function (text) {
    if (text) quorvaleDeliver(Module._quorvale_pasted, text);
  }, function (error) {
    console.warn('quorvale: the clipboard cannot be read: ' + error);
  });
};
if (quorvaleOnPage) {
  document.addEventListener('paste', function (event) {
    var text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    if (!text || !Module._quorvale_pasted) return;
    event.preventDefault();
    quorvaleDeliver(Module._quorvale_pasted, text);
  });
}

// Pictures offered as a download (F12, the share's picture), for the page's tests.
Module.quorvaleDownloads = [];
