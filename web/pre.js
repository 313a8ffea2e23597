// Runs before the game: the saved state lives in the browser's IndexedDB, mounted at /data and
// read in before main starts; quorvaleSyncStores writes it back after the stores commit.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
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
