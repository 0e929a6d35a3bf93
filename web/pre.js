// Saves in the browser: the game's data folder is an IndexedDB file system (IDBFS). It is read
// in before main() runs, and written back after every durable write of the game (the C++ side
// calls Module.skyrainSyncSaves where the desktop would fsync the folder) and when the page is
// hidden or left. The game's own atomic write (temporary file, then rename) happens in memory
// first, so IndexedDB only ever receives whole files.
var skyrainDataDir = '/home/web_user/.local/share/skyrain';

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['SKYRAIN_DATA_DIR'] = skyrainDataDir;
  FS.mkdirTree(skyrainDataDir);
  FS.mount(IDBFS, {}, skyrainDataDir);
  addRunDependency('skyrain-saves');
  FS.syncfs(true, function (err) {
    // Without IndexedDB (private windows of some browsers) the game starts afresh, as with a
    // missing save on the desktop.
    if (err) console.warn('skyrain: the saved progress could not be read: ' + err);
    removeRunDependency('skyrain-saves');
  });
});

(function () {
  var syncing = false, again = false;
  Module['skyrainSyncSaves'] = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('skyrain: the progress could not be stored in the browser: ' + err);
      if (again) { again = false; Module['skyrainSyncSaves'](); }
      else if (Module['onSavesStored']) Module['onSavesStored']();
    });
  };
  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', function () { Module['skyrainSyncSaves'](); });
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') Module['skyrainSyncSaves']();
    });
  }
})();
