// Saves in the browser: the game's data folder is an IndexedDB file system (IDBFS). It is read
// in before main() runs, and written back after every durable write of the game (the C++ side
// calls Module.skyrainSyncSaves where the desktop would fsync the folder) and when the page is
// hidden or left (after the game has written what a battle has earned so far). The game's own
// atomic write (temporary file, then rename) happens in memory first, so IndexedDB only ever
// receives whole files.
//
// Some windows have no IndexedDB, or one that refuses every request (private windows, site
// data blocked). There the folder stays in memory: the game runs as on a first visit, the
// page says once that progress cannot be kept (Module.skyrainStorageBlocked), and nothing
// tries to store it.
var skyrainDataDir = '/home/web_user/.local/share/skyrain';

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['SKYRAIN_DATA_DIR'] = skyrainDataDir;
  // ?trace in the address: the start-up's marks go to the console (see App::startupMark).
  if (typeof location !== 'undefined' && /[?&]trace(?:&|=|$)/.test(location.search)) ENV['SKYRAIN_STARTUP_TRACE'] = '1';
  FS.mkdirTree(skyrainDataDir);
  addRunDependency('skyrain-saves');
  var done = false;
  var finish = function () {
    if (done) return;
    done = true;
    removeRunDependency('skyrain-saves');
  };
  var blocked = function () {
    Module['skyrainStorageBlocked'] = true;
    finish();
  };
  // Opening the database is where a blocked store says no (an exception, an error event, or
  // in some browsers no answer at all).
  var timer = setTimeout(blocked, 5000);
  var usable = function () {
    clearTimeout(timer);
    if (done) return;
    FS.mount(IDBFS, {}, skyrainDataDir);
    FS.syncfs(true, function (err) {
      if (err) {
        // Readable once, not now: start afresh, as with a missing save on the desktop.
        console.warn('skyrain: the saved progress could not be read: ' + err);
      }
      finish();
    });
  };
  try {
    if (typeof indexedDB === 'undefined' || !indexedDB) { clearTimeout(timer); blocked(); return; }
    var req = indexedDB.open(skyrainDataDir);
    req.onsuccess = function () { req.result.close(); usable(); };
    req.onerror = function (e) { if (e && e.preventDefault) e.preventDefault(); clearTimeout(timer); blocked(); };
    req.onblocked = function () { clearTimeout(timer); blocked(); };
    // A first visit creates the database here; IDBFS adds its store when it mounts.
    req.onupgradeneeded = function () {};
  } catch (e) {
    clearTimeout(timer);
    blocked();
  }
});

(function () {
  var syncing = false, again = false;
  Module['skyrainSyncSaves'] = function () {
    if (Module['skyrainStorageBlocked']) return;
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
    var hidden = function () {
      // The game writes what must not be lost (app/main.cpp), then the folder is stored.
      if (Module['calledRun'] && Module['_skyrain_page_hidden']) {
        try { Module['_skyrain_page_hidden'](); } catch (e) { console.warn('skyrain: ' + e); }
      }
      Module['skyrainSyncSaves']();
    };
    window.addEventListener('pagehide', hidden);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') hidden();
    });
  }
})();
