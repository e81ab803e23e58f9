// The page around the game: the canvas and its keys, the default map (kept in
// storage or generated in a worker), a level's map (index.html?level=N, made
// in a worker), the map controls, the requests the game serves between
// animation frames, and `vantor`, the entry for tests and bug reports.
// index.html?floor shows one fixed frame instead (the CPU figure's floor).
'use strict';

// The map file's size, as the game tells it at its start (web/main_web.cpp);
// mapFileBytesTold resolves then.
let MAP_FILE_BYTES = 0;
let tellMapFileBytes = null;
const mapFileBytesTold = new Promise((resolve) => { tellMapFileBytes = resolve; });
const DEFAULT_SEED = 1, DEFAULT_VANTORS = 60;
const FRAME_W = 640, FRAME_H = 480;

const canvas = document.querySelector('canvas');
const context = canvas.getContext('2d');
const statusLine = document.getElementById('status');
const progressBar = document.getElementById('progress');
const againButton = document.getElementById('again');
const storageNote = document.getElementById('storage');

// The keys the game names, by the label a key types (KeyboardEvent.key, a
// letter in lower case) and by its place on a US keyboard (KeyboardEvent.code),
// each as its virtual-key number: the game names every key at its start;
// web/keys.js knows each name's label and place. What a key does is the
// game's to say (web/platform_web.cpp).
const BY_LABEL = {}, BY_PLACE = {};
let keysNamed = false;

// The virtual-key number of an event's key: by its label; where the layout
// types no Latin letter or sign on it (Cyrillic, Greek; no label at all), by
// its place.
function keyOf(event) {
  const label = event.key && event.key.length === 1 ? event.key.toLowerCase() : event.key;
  if (label in BY_LABEL)
    return BY_LABEL[label];
  const foreign = !label || label === 'Unidentified' || (label.length === 1 && label.charCodeAt(0) > 127);
  return foreign ? BY_PLACE[event.code] : undefined;
}
// The game keys' virtual-key numbers by the names a key script gives them,
// as the game tells them at its start (for the recordings watched, share.js).
const GAME_VKS = {};

// A recording being watched (web/share.js), or null: it answers for the keys.
let watchedRun = null;

// The status line: the game's state, then a note that stays for the visit
// (statusNote, such as a stored map made again) in brackets.
let statusNote = '';
let statusState = '';
function say(text, failed = false) {
  if (statusLine.classList.contains('failed') && !failed)
    return; // a failure's words stay
  statusState = text;
  statusLine.textContent = statusNote && !failed ? text + ' (' + statusNote + ')' : text;
  statusLine.classList.toggle('failed', failed);
}

// The state's words: 'Loading the map' while a new game starts behind its
// loading screen, 'Playing' after, and what a hidden page is.
function sayPlaying() {
  if (document.visibilityState === 'hidden')
    say('Paused while the page is hidden');
  else if (vantor.starting)
    say('Loading the map');
  else
    say(watchedRun ? watchedRun.words() : 'Playing');
}

// The 640 x 480 picture scaled to the room the page leaves it (less what the
// touch controls take beside or below it, web/controls.js): by the largest
// whole factor of device pixels that fits, without smoothing; where not even
// one device pixel a pixel fits, scaled down to fit, smoothly.
let pictureTaken = () => ({width: 0, height: 0});
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const taken = pictureTaken();
  const roomW = document.documentElement.clientWidth - taken.width;
  const roomH = window.innerHeight - document.getElementById('panel').offsetHeight -
                document.getElementById('help').offsetHeight - 16 - taken.height;
  const fit = Math.min(roomW * ratio / FRAME_W, roomH * ratio / FRAME_H);
  const factor = fit >= 1 ? Math.floor(fit) : Math.max(fit, 0.1);
  canvas.style.width = (FRAME_W * factor / ratio) + 'px';
  canvas.style.height = (FRAME_H * factor / ratio) + 'px';
  canvas.style.imageRendering = factor >= 1 ? '' : 'auto';
}
window.addEventListener('resize', fitCanvas);
// The words under the picture change (and wrap) as the page goes: room again.
new ResizeObserver(() => fitCanvas()).observe(document.getElementById('panel'));
fitCanvas();

// The words of a failure on the canvas as well as under it: never a blank picture.
function showFailure(text) {
  say(text, true);
  context.fillStyle = '#000';
  context.fillRect(0, 0, FRAME_W, FRAME_H);
  context.fillStyle = '#f66';
  context.font = '16px sans-serif';
  let line = '', y = 40;
  for (const word of text.split(' ')) { // wrapped at the picture's width
    if (line && context.measureText(line + ' ' + word).width > FRAME_W - 40) {
      context.fillText(line, 20, y);
      line = word;
      y += 22;
    } else {
      line = line ? line + ' ' + word : word;
    }
  }
  context.fillText(line, 20, y, FRAME_W - 40);
}

// The default map file: from storage when its bytes are those whose digest
// is stored beside them, else generated in a worker and stored with its
// digest. Without crypto.subtle (a page not in a secure context) no stored map
// can be checked, so the map is generated at every visit and not stored.
// Resolves to {bytes} (an ArrayBuffer); the page drops the bytes once the
// game's file system holds them.
async function defaultMapFile() {
  let db = null;
  if (!(self.crypto && crypto.subtle)) {
    vantor.storage = 'unchecked';
    storageNote.textContent = 'This page is not in a secure context (https or localhost), so a stored map ' +
                              'cannot be checked: the map is generated at every visit.';
  } else {
    try {
      db = await mapStorage.open();
      const kept = await mapStorage.get(db, 'default');
      if (kept.bytes !== undefined || kept.digest !== undefined) {
        const fault = await storedMapFault(kept);
        if (!fault) {
          vantor.storage = 'kept';
          storageNote.textContent = 'Map from this browser\'s storage.';
          return {bytes: kept.bytes, generatedMs: 0};
        }
        vantor.storedMapRefused = fault;
      }
    } catch (e) {
      db = null;
      vantor.storage = 'unavailable';
      storageNote.textContent = 'Storage unavailable (' + e.message + '): the map is generated at every visit.';
    }
  }
  const made = await generateMap((stage, share) => {
    vantor.mapStages.push(stage);
    progressBar.hidden = false;
    progressBar.value = share;
    const why = vantor.storedMapRefused ? 'the stored one failed its check' : db ? 'first visit' : 'not stored';
    say('Generating the map (' + why + '): ' + stage);
  });
  progressBar.hidden = true;
  if (db) {
    try {
      await mapStorage.put(db, 'default', made.map, await sha256(made.map));
      vantor.storage = 'stored';
      if (vantor.storedMapRefused)
        statusNote = 'the stored map was damaged: made again';
      if (!vantor.loadedMap) // else the note names the map being played
        storageNote.textContent = vantor.storedMapRefused
          ? 'The stored map failed its check (' + vantor.storedMapRefused + '): made anew and stored.'
          : 'Map kept for later visits (in a private window: made again next time).';
    } catch (e) {
      vantor.storage = 'unavailable';
      storageNote.textContent = 'Storage unavailable (' + e.message + '): the map is generated at every visit.';
    }
  }
  return {bytes: made.map, generatedMs: made.ms};
}

// Why a stored map ({bytes, digest} from mapStorage.get) must not be played,
// or '' when its bytes are a whole map file with the digest stored beside them.
async function storedMapFault({bytes, digest}) {
  await mapFileBytesTold;
  if (!(bytes instanceof ArrayBuffer) || bytes.byteLength !== MAP_FILE_BYTES)
    return 'not a whole map file';
  if (typeof digest !== 'string')
    return 'no digest stored beside it';
  if (await sha256(bytes) !== digest)
    return 'its bytes do not match the digest stored beside them';
  return '';
}

// Share of the whole generation at which each stage begins (from the native
// tool's timings on one thread).
const STAGE_SHARE = {caves: 2, passages: 55, vantors: 85};

// Generates a map in a worker, the default map or, asked {level}, that
// level's; resolves to {map, ms}, a level's with its digest.
function generateMap(progress, asked = {seed: DEFAULT_SEED, vantors: DEFAULT_VANTORS}) {
  return new Promise((resolve, reject) => {
    const worker = new Worker('generate_worker.js');
    progress('starting', 0);
    worker.onmessage = (event) => {
      const m = event.data;
      if (m.stage !== undefined) {
        progress(m.stage, STAGE_SHARE[m.stage] || 0);
      } else if (m.error !== undefined) {
        worker.terminate();
        reject(new Error(m.error));
      } else {
        worker.terminate();
        progress('done', 100);
        resolve(m);
      }
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new Error(event.message || 'the generator could not start'));
    };
    worker.postMessage(asked);
  });
}

// The default map in the game's files (/map/0.map), had once (defaultMapFile)
// when first needed: at once for the page opened plainly, for a page that
// plays a level only when something asks for the default map.
let defaultMapWritten = null;
function defaultMapInFiles() {
  if (!defaultMapWritten) {
    if (!defaultMap) {
      defaultMap = defaultMapFile();
      defaultMap.catch(() => {});
    }
    defaultMapWritten = (async () => {
      const map = await defaultMap;
      await runtimeReady;
      FS.mkdir('/map');
      // The file system keeps the bytes given (no copy of them): the one
      // copy of the map outside the game's memory.
      FS.writeFile('/map/0.map', new Uint8Array(map.bytes), {canOwn: true});
      map.bytes = null;
    })();
  }
  return defaultMapWritten;
}

// --- Levels ----------------------------------------------------------------

// The level the page's address chooses (index.html?level=N): N, or 0 when it
// names none. A value that is no level's number chooses none, said in the
// status line.
function addressLevel() {
  const asked = new URLSearchParams(location.search).get('level');
  if (asked === null)
    return 0;
  if (/^[1-9][0-9]{0,5}$/.test(asked))
    return Number(asked);
  statusNote = 'the address asks for level ' + shown(asked) + ', which is not a level\'s number: ' +
               'the game without options instead';
  return 0;
}

// The levels whose map files the game's files hold (/level-N.map), each with
// its digest (what its recordings name): the level the game plays, those
// the requests waiting name and the one made last, no others. The game
// reads them there (web/main_web.cpp).
const levelsHeld = new Map();
let levelMaking = Promise.resolve();

function levelPath(n) {
  return '/level-' + n + '.map';
}

// Level n's map file into the game's files, made by the generator in a worker
// (one level's at a time) unless held already; resolves to the level's
// digest, rejects with the one line why it cannot be made (no such level).
function levelInFiles(n) {
  const made = levelMaking.then(async () => {
    if (levelsHeld.has(n))
      return levelsHeld.get(n);
    vantor.levelStages = [];
    const level = await generateMap((stage, share) => {
      vantor.levelStages.push(stage);
      progressBar.hidden = false;
      progressBar.value = share;
      say('Making level ' + n + ': ' + stage);
    }, {level: n}).finally(() => {
      progressBar.hidden = true;
      if (vantor.state === 'playing')
        sayPlaying(); // the game's words again
    });
    await runtimeReady;
    const wanted = new Set([vantor.level, ...requests.map((r) => r.level)]);
    for (const held of [...levelsHeld.keys()])
      if (!wanted.has(held)) {
        FS.unlink(levelPath(held));
        levelsHeld.delete(held);
      }
    FS.writeFile(levelPath(n), new Uint8Array(level.map), {canOwn: true});
    levelsHeld.set(n, level.digest);
    return level.digest;
  });
  levelMaking = made.catch(() => {});
  return made;
}

let levelsChosen = 0; // the last choice stands, however long the making takes

// Level n played from now on: its map made (levelInFiles), then a new game
// on it as vantor --level N starts one, recorded, F2 starting it afresh;
// with run, a recording of it watched (web/share.js). The one way the page
// chooses a level (its address, a recording or link of a level, a list of
// levels). Resolves once the game is asked; rejects with why it cannot be.
async function chooseLevel(n, run = null) {
  const choice = ++levelsChosen;
  await levelInFiles(n);
  if (choice === levelsChosen)
    ask({kind: 5, level: n, run});
}

// The keyboard, from the canvas only: each key event goes to the game with
// its place, a number for its KeyboardEvent.code, so that a key held is let
// go by its place whatever its label says by then. The game holds and
// latches the keys and does their actions; a key it takes has the browser's
// default action suppressed.
const PLACES = {};
let placesGiven = 0;
const KEY_PLACES = 512; // the keyboard's places the game keeps (common/input.h)

function placeOf(code) {
  if (!(code in PLACES))
    PLACES[code] = Math.min(++placesGiven, KEY_PLACES - 1);
  return PLACES[code];
}

function onKey(event, down) {
  const vk = down ? keyOf(event) : 0;
  if (vk === undefined || !keysNamed)
    return;
  if (Module._page_post_key(vk, placeOf(event.code), down ? 1 : 0, event.repeat ? 1 : 0))
    event.preventDefault();
}
// The sound starts with the player's first key press or click (sound.js).
canvas.addEventListener('keydown', (event) => {
  vantorSound.start();
  onKey(event, true);
});
// A touch counts as the gesture when it ends (touchend), a click at its press.
for (const kind of ['pointerdown', 'pointerup', 'touchend'])
  document.addEventListener(kind, () => vantorSound.start());
canvas.addEventListener('keyup', (event) => onKey(event, false));
canvas.addEventListener('blur', () => {
  if (keysNamed)
    Module._page_release_keys();
});

// The Controls button beside the picture: the panel of the controls key,
// which the browser may keep for itself, on until pressed again.
const controlsButton = document.getElementById('controls');
controlsButton.addEventListener('click', () => {
  const on = controlsButton.classList.toggle('on');
  controlsButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  Module._page_show_controls(on ? 1 : 0);
});

// The settings panel: the stored keys file, applied by the game at its start
// and whenever the player keeps a new one.
const keysText = document.getElementById('keys-text');
keysText.value = pageKeys.stored();
document.getElementById('keys-apply').addEventListener('click', () => {
  // A text the game would refuse whole is not kept: the keys stay as they are.
  const refused = typeof Module._page_keys_refused === 'function'
    ? UTF8ToString(Module._page_keys_refused(new TextEncoder().encode(keysText.value).length)) : '';
  if (refused) {
    vantorPage.keyProblems(refused);
    return;
  }
  if (!pageKeys.store(keysText.value)) {
    vantorPage.keyProblems('This browser keeps nothing for the page: the keys stay as they are.');
    return;
  }
  if (typeof Module._page_apply_keys === 'function')
    Module._page_apply_keys();
});

document.addEventListener('visibilitychange', () => {
  if (vantor.state === 'playing')
    sayPlaying();
});

const requests = [];
const pauses = new MessageChannel(); // the turns a long replay gives the page
let wakeAfterEnd = null;
let runtimeReady = null;
let defaultMap = null;

// Queues a request for the game's loop; wakes the loop if the game has ended.
// A game that has failed takes none.
function ask(request) {
  if (vantor.state === 'failed') {
    if (request.reject)
      request.reject(new Error('the game has stopped: ' + statusLine.textContent));
    return;
  }
  requests.push(request);
  if (wakeAfterEnd)
    wakeAfterEnd(0);
}

// What the game (web/main_web.cpp, web/platform_web.cpp) calls.
const vantorPage = {
  request: null,

  // What the game tells of itself at its start: the map file's size and
  // each of its keys.
  mapFileBytes(bytes) {
    MAP_FILE_BYTES = bytes;
    tellMapFileBytes();
  },
  gameKey(name, vk) { GAME_VKS[name] = vk; },

  keyName(name, vk) {
    const [label, place] = pageKeys.spelling(name);
    if (label !== null)
      BY_LABEL[label] = vk;
    if (place !== null)
      BY_PLACE[place] = vk;
    keysNamed = true;
  },

  // Before a game's start: the best times stored (another tab's win may be
  // newer) into the game's store file at path, none when none are stored.
  // Without storage the file keeps the visit's own.
  restoreBestTimes(path) {
    let text = null;
    try {
      text = bestTimes.stored();
    } catch (e) {
      return;
    }
    FS.writeFile(path, text || '');
  },

  // A win: the game's store file at path, a new best in it or not, to the
  // storage (web/storage.js); a time not kept is said on the page and the
  // console, as the desktop game says it on its standard error. A watched
  // recording's win is not the player's: none is kept, as vantor --play keeps none.
  keepBestTimes(path) {
    if (watchedRun)
      return;
    const own = FS.readFile(path, {encoding: 'utf8'});
    vantor.bestTimes = bestTimes.keep(own).then((why) => {
      const note = document.getElementById('best-note');
      note.hidden = !why;
      note.textContent = why ? 'The best time was not kept: ' + why + '.' : '';
      if (why)
        console.warn('vantor: the best time was not kept: ' + why);
      return why;
    });
  },

  // What the keys file's lines have wrong, one a line ('' for nothing).
  keyProblems(text) { document.getElementById('keys-problems').textContent = text; },

  putPicture(at) {
    context.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at, FRAME_W * FRAME_H * 4), FRAME_W), 0, 0);
  },

  animationFrame() { return new Promise((resolve) => requestAnimationFrame(resolve)); },

  // The first game's map in the game's files: the level the address chose
  // (its number given back) or, with none chosen or the one chosen refused
  // (said in the status line), the default map (0); -1 when no map could be
  // had (the page says why).
  async firstMapInFiles() {
    let first = 0;
    if (ADDRESS_LEVEL) {
      try {
        await addressLevelMade;
        first = ADDRESS_LEVEL;
      } catch (e) {
        statusNote = 'level ' + ADDRESS_LEVEL + ' cannot be played: ' + e.message +
                     '; the game without options instead';
      }
    }
    if (!first) {
      try {
        await defaultMapInFiles();
      } catch (e) {
        showFailure('The map could not be made: ' + e.message);
        vantor.state = 'failed';
        return -1;
      }
    }
    vantor.state = 'playing';
    vantor.starting = true; // the game's start-up comes next
    sayPlaying();
    return first;
  },

  // The level the game plays from now on, by its number, name and par (its
  // proven run's time, '' for none), as its start begins; 0 for a map.
  playingLevel(n, name, par) {
    vantor.level = n;
    const watchRun = document.getElementById('watch-run');
    if (watchRun)
      watchRun.hidden = !(n && par);
    if (n) {
      vantor.starting = false; // a level's start waits no wait
      sayPlaying();
      storageNote.textContent = 'Level ' + n + ', ' + name + (par ? ', par ' + par : '') +
                                ', made in this page (F2 starts it afresh).';
    }
    else if (levelsHeld.size && !vantor.loadedMap)
      storageNote.textContent = 'The default map.';
  },

  // Whether the game's files hold level n's map (/level-N.map), and its digest ('' for none).
  levelInFiles(n) { return levelsHeld.has(n); },
  heldLevelDigest(n) { return levelsHeld.get(n) || ''; },

  // Before each tick: what the page reads once a step (web/controls.js's
  // pads), then whose keys the tick reads: a watched recording's step, or
  // the player's (0).
  beforeTick() {
    for (const read of beforeTickReaders)
      read();
    Module._page_watch_step(watchedRun ? watchedRun.keysStep() : 0);
  },

  // The game waits (a new game's loading screen, the pause after F2) or has
  // waited: the status line says a game is starting while it does.
  waitBegins() {
    vantor.starting = true;
    if (vantor.state === 'playing' && !vantor.replayProgress)
      sayPlaying();
  },
  waitEnds() {
    vantor.starting = false;
    if (vantor.state === 'playing' && !vantor.replayProgress)
      sayPlaying();
  },

  afterTick(stepped) {
    if (stepped)
      ++vantor.steps;
    if (stepped && watchedRun)
      watchedRun.stepped();
  },

  // The samples of the step just run (800 stereo frames), for the output.
  stepSound(at) { vantorSound.step(HEAP16.subarray(at >> 1, (at >> 1) + 1600)); },

  gameEnded() {
    vantor.state = 'ended';
    say(watchedRun ? watchedRun.endWords() : 'The game has ended.');
    if (watchedRun)
      Module._page_watch_close();
    watchedRun = null;
    againButton.hidden = false;
  },

  // 1 when the player asks to play again, 0 when a request comes first.
  waitAfterEnd() {
    return new Promise((resolve) => {
      wakeAfterEnd = (again) => {
        wakeAfterEnd = null;
        againButton.hidden = true;
        vantor.state = 'playing';
        vantor.starting = true; // a new game's start-up comes next
        sayPlaying();
        resolve(again);
      };
      if (requests.length)
        wakeAfterEnd(0);
    });
  },

  // The next request's kind (1 replay, 2 frame-step benchmark, 3 play the
  // loaded map, 4 play the default map, 5 play the request's level; 4 and 5
  // may watch a recording) with its files in place, or 0.
  takeRequest() {
    const r = requests.shift();
    this.request = r || null;
    if (!r)
      return 0;
    if (watchedRun)
      Module._page_watch_close(); // any request leaves the recording
    watchedRun = r.kind === 4 || r.kind === 5 ? r.run || null : null;
    if (watchedRun)
      watchedRun.start();
    if (r.kind === 1) {
      try {
        FS.writeFile('/replay.keys', r.keys);
        r.keys = null;
        if (r.map)
          FS.writeFile('/replay.map', r.map);
      } catch (e) {
        // The map's bytes are gone (its buffer handed elsewhere) or memory ran out.
        this.request = null;
        r.reject(new Error('map: ' + e.message));
        return this.takeRequest();
      }
      r.hasMap = !!r.map;
      r.map = null;
    }
    return r.kind;
  },

  // Between two slices of a long replay: the page's turn, as a task of its
  // own (events, evaluations and animation frames run); then 1 to go on, or
  // 0 when the replay has been abandoned.
  replayPause(step) {
    const r = this.request;
    vantor.replayProgress = {step, frames: r.count};
    say('Replaying: step ' + step + ' of ' + r.count);
    return new Promise((resolve) => {
      pauses.port1.onmessage = () => resolve(r.abandoned ? 0 : 1);
      pauses.port2.postMessage(0);
    });
  },

  replayDone(frame, tables, sound) {
    this.finish();
    this.request.resolve({frame, tables, sound});
  },

  replayFailed(text) {
    this.finish();
    this.request.reject(new Error(text));
  },

  replayAbandoned() {
    this.finish();
    this.request.reject(this.request.signal.reason);
  },

  finish() {
    FS.unlink('/replay.keys'); // its memory back for the page
    if (this.request.hasMap)
      FS.unlink('/replay.map');
    if (vantor.replayProgress) {
      vantor.replayProgress = null;
      sayPlaying();
    }
  },

  // A negative figure: the game players download measures nothing.
  benchDone(ms) {
    if (ms < 0)
      this.request.reject(new Error('this page is not the measuring build (make bench builds that one)'));
    else
      this.request.resolve(ms);
  },

  // The game cannot go on: the words on the page, and every request waiting
  // for it turned down.
  failed(text) {
    vantor.state = 'failed';
    showFailure(text);
    const waiting = [this.request, ...requests.splice(0)];
    this.request = null;
    for (const r of waiting)
      if (r && r.reject)
        r.reject(new Error(text));
  },
};

let mapsChosen = 0; // the last choice stands, however long the files take to read

// A map file the player chose or dropped: into the game's file system, then a
// new game on it, as F2 starts one; the stored default map stays as it is.
// Only a map's bytes are read, as the desktop game reads no further: the page
// says how many after them are never read. A file the browser cannot read is
// put there unreadable, so the game reports it on the loading screen as the
// desktop game reports an unreadable file.
async function playMapFile(file) {
  const choice = ++mapsChosen;
  let bytes = null;
  await mapFileBytesTold;
  try {
    bytes = new Uint8Array(await file.slice(0, MAP_FILE_BYTES).arrayBuffer());
  } catch (e) {
    console.warn('vantor: map ' + file.name + ': ' + e.message);
  }
  await runtimeReady;
  if (choice !== mapsChosen)
    return;
  vantor.loadedMap = file.name;
  try {
    FS.unlink('/loaded.map');
  } catch (e) {
    // none loaded before
  }
  // The file system keeps the bytes read (no copy of them).
  FS.writeFile('/loaded.map', bytes || new Uint8Array(0), {canOwn: true});
  if (!bytes)
    FS.chmod('/loaded.map', 0);
  const past = file.size - MAP_FILE_BYTES;
  const unread = past > 0 ? '; its ' + grouped(past) + ' bytes after the map are never read' : '';
  if (unread)
    console.warn('vantor: map ' + file.name + ': ' + grouped(file.size) + ' bytes' + unread);
  storageNote.textContent = 'Playing ' + file.name + ' (F2 reads it again' + unread + '); the default map stays stored.';
  ask({kind: 3});
}

// A count as the game's reports write it, its digits grouped by threes.
function grouped(n) {
  return String(n).replace(/\B(?=(\d{3})+$)/g, ',');
}

// A file dropped on the page: a map to play (web/share.js watches recordings).
let openDropped = playMapFile;

// The keys go to the game again once a file has been chosen, or not.
function focusGame() {
  canvas.focus({preventScroll: true});
}

document.getElementById('load').addEventListener('click', () => document.getElementById('file').click());
document.getElementById('file').addEventListener('change', (event) => {
  if (event.target.files.length)
    playMapFile(event.target.files[0]);
  event.target.value = '';
  focusGame();
});
document.getElementById('file').addEventListener('cancel', focusGame);
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  if (event.dataTransfer && event.dataTransfer.files.length)
    openDropped(event.dataTransfer.files[0]);
  focusGame();
});
againButton.addEventListener('click', () => {
  if (wakeAfterEnd)
    wakeAfterEnd(1);
  canvas.focus();
});

// The entry for tests and players' bug reports.
const vantor = {
  state: 'loading',       // loading, playing, ended, failed
  storage: 'unknown',     // kept, stored, unavailable, unchecked (no crypto.subtle: generated at every visit)
  storedMapRefused: null, // why the stored map was not played and was made anew, or null
  steps: 0,               // real-time frame steps taken
  loadedMap: null,        // the name of the map file played instead of the default one
  mapStages: [],          // the generator's stages as the progress bar showed them
  replayProgress: null,   // {step, frames} of the replay running, as of its last pause, or null
  bestTimes: null,        // the last win's keeping of the best times: a promise of '' or why they were not kept
  starting: false,        // a new game is behind its loading screen (the game waits)
  level: 0,               // the level the game plays, 0 for a map (the game without options)
  levelStages: [],        // the generator's stages of the last level made, as the progress bar showed them

  sound: vantorSound,     // the sound output: kind, state, muted, received (sound.js)

  // The game as vantor-replay runs it, within vantor-replay's bounds (see
  // replayOptions), with level as vantor-replay --level N. Resolves to
  // {frame, tables, sound}, sound the Int16Array of every step's samples as
  // vantor-replay --wav writes them (null past 36,000 steps); rejects with an
  // Error naming a bad argument, a level that cannot be made or a key script
  // of another level, or with the signal's reason when the replay is
  // abandoned. Then the real-time game starts anew.
  async replay(options = {}) {
    const {keys, frames, map, level, signal} = replayOptions(options);
    // Its bytes seen now: a buffer handed elsewhere (detached) is refused here.
    let bytes;
    try {
      bytes = map === undefined ? undefined : new Uint8Array(map);
    } catch (e) {
      throw new Error('vantor.replay: map: ' + e.message);
    }
    if (signal && signal.aborted)
      throw signal.reason;
    if (level) {
      try {
        await levelInFiles(level);
      } catch (e) {
        throw new Error('vantor.replay: level: ' + e.message);
      }
    } else if (map === undefined || defaultMap) {
      await defaultMapInFiles();
    }
    return new Promise((resolve, reject) => {
      const request = {kind: 1, keys, count: frames, map: bytes, level, signal, abandoned: false, resolve, reject};
      if (signal) {
        if (signal.aborted) {
          reject(signal.reason);
          return;
        }
        // Queued, it is dropped at once; running, the game stops it at its next pause.
        const abandon = () => {
          const queued = requests.indexOf(request);
          if (queued >= 0) {
            requests.splice(queued, 1);
            reject(signal.reason);
          } else {
            request.abandoned = true;
          }
        };
        signal.addEventListener('abort', abandon);
        const settled = () => signal.removeEventListener('abort', abandon);
        request.resolve = (value) => { settled(); resolve(value); };
        request.reject = (error) => { settled(); reject(error); };
      }
      ask(request);
    });
  },

  // The key script of the game being played so far (its last line the steps
  // so far), or of the last game when none is being played: what
  // vantor-replay needs to play it again, on the map the script names.
  recording() {
    if (vantor.state === 'loading' || vantor.state === 'failed')
      return '';
    return UTF8ToString(Module._page_recording());
  },

  // Milliseconds per frame step of the typical scene (bench/step_timing.h),
  // the fastest of rounds (a whole number from 1 to 100).
  async benchFrameStep(rounds = 20) {
    if (!(Number.isInteger(rounds) && rounds >= 1 && rounds <= 100))
      throw new Error('vantor.benchFrameStep: rounds: a whole number from 1 to 100, not ' + shown(rounds));
    await defaultMapInFiles();
    return new Promise((resolve, reject) => ask({kind: 2, count: rounds, resolve, reject}));
  },

  // A fresh generation of the default map in a worker: {ms, digest}.
  async benchGenerate() {
    const t0 = performance.now();
    const made = await generateMap(() => {});
    const ms = performance.now() - t0;
    return {ms, workerMs: made.ms, digest: await sha256(made.map)};
  },

  // SHA-256 (hex) of the default map file the game reads, or with level of
  // that level's map file as the page made it.
  async mapDigest(level) {
    if (level !== undefined) {
      await levelInFiles(level);
      return sha256(FS.readFile(levelPath(level)));
    }
    await defaultMapInFiles();
    return sha256(FS.readFile('/map/0.map'));
  },

  // Level n played from now on (chooseLevel): resolves once the game is
  // asked to, rejects with why the level cannot be played.
  chooseLevel(n) {
    if (!(Number.isInteger(n) && n >= 1))
      return Promise.reject(new Error('vantor.chooseLevel: a level\'s number (a whole number from 1), not ' +
                                      shown(n)));
    return chooseLevel(n);
  },
};
window.vantor = vantor;

// What reads its input once before every tick (vantorPage.beforeTick).
const beforeTickReaders = [];

const REPLAY_OPTIONS = ['keys', 'frames', 'map', 'level', 'signal'];
const LAST_STEP = 2147483647;              // vantor-replay --frames goes no further (what the frame counter counts)
const KEY_SCRIPT_LIMIT = 64 * 1024 * 1024; // bytes of a key script, as vantor-replay reads one

// The options of vantor.replay, checked as vantor-replay checks its
// arguments: {keys, frames, map, level, signal}, each optional; keys a key
// script (text), frames the steps (a whole number from 0 to 2147483647, 600
// when left out), map an ArrayBuffer of a map file (else the default map),
// level a level's number (its map made as the page makes it; not with map),
// signal an AbortSignal that abandons the replay. Throws an Error naming the
// first bad one and the form it takes.
function replayOptions(options) {
  if (options === null || typeof options !== 'object' || Array.isArray(options))
    throw new Error('vantor.replay: the argument is an object {keys, frames, map, level, signal} (each optional), ' +
                    'not ' + shown(options));
  for (const name of Object.keys(options))
    if (!REPLAY_OPTIONS.includes(name))
      throw new Error('vantor.replay: unknown option ' + JSON.stringify(name) + ' (keys, frames, map, level, signal)');
  const {keys = '', frames = 600, map, level, signal} = options;
  if (!(Number.isInteger(frames) && frames >= 0 && frames <= LAST_STEP))
    throw new Error('vantor.replay: frames: a whole number of steps from 0 to 2147483647 (what the frame counter ' +
                    'counts), not ' + shown(frames));
  if (typeof keys !== 'string')
    throw new Error('vantor.replay: keys: a key script as text, not ' + shown(keys));
  if (keys.length > KEY_SCRIPT_LIMIT) // each character is a byte or more of the script
    throw new Error('vantor.replay: keys: a key script of at most 64 MiB, not ' + keys.length + ' characters');
  if (map !== undefined && !(map instanceof ArrayBuffer))
    throw new Error('vantor.replay: map: an ArrayBuffer of a map file, not ' + shown(map));
  if (level !== undefined && !(Number.isInteger(level) && level >= 1))
    throw new Error('vantor.replay: level: a level\'s number (a whole number from 1), not ' + shown(level));
  if (level !== undefined && map !== undefined)
    throw new Error('vantor.replay: level and map: a replay plays a level or a map, not both');
  if (signal !== undefined && !(signal instanceof AbortSignal))
    throw new Error('vantor.replay: signal: an AbortSignal, not ' + shown(signal));
  return {keys, frames, map, level, signal};
}

// A value as an argument's refusal names it: text quoted and cut short, an
// object by its kind.
function shown(value) {
  if (typeof value === 'string')
    return JSON.stringify(value.length > 40 ? value.slice(0, 40) + '...' : value);
  if (typeof value === 'bigint')
    return value + 'n';
  if (value === null || (typeof value !== 'object' && typeof value !== 'function'))
    return String(value);
  const kind = Array.isArray(value) ? 'array' : Object.prototype.toString.call(value).slice(8, -1);
  return (/^[aeiou]/i.test(kind) ? 'an ' : 'a ') + kind;
}

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The floor of the CPU figure: the same page putting one fixed frame on every
// animation frame, without the game.
function showFixedFrame() {
  const picture = context.createImageData(FRAME_W, FRAME_H);
  for (let k = 0; k < picture.data.length; k += 4) {
    picture.data[k] = (k >> 2) % 251;
    picture.data[k + 3] = 255;
  }
  const frame = () => {
    context.putImageData(picture, 0, 0);
    ++vantor.steps;
    requestAnimationFrame(frame);
  };
  vantor.state = 'floor';
  say('A fixed frame');
  requestAnimationFrame(frame);
}

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => vantorPage.failed('The game stopped: ' + what),
};

const ADDRESS_LEVEL = addressLevel();
let addressLevelMade = null; // the making of its map, begun with the page

if (location.protocol === 'file:') {
  // Browsers refuse a page opened from disk its worker and its WebAssembly.
  vantor.state = 'failed';
  showFailure('This page must be served, not opened from a file: run make web-serve and open the address it ' +
              'prints, or serve this folder with any static server (python3 -m http.server).');
  document.getElementById('help').textContent = statusLine.textContent;
} else if (new URLSearchParams(location.search).has('floor')) {
  showFixedFrame();
} else {
  focusGame();
  runtimeReady = new Promise((resolve) => { Module.onRuntimeInitialized = () => {
    FS.ignorePermissions = false;
    resolve();
  }; });
  // The first game's map is made while the game's files load: the level's
  // the address chose, else the default map (for a level's page only once
  // something asks for it).
  if (ADDRESS_LEVEL) {
    addressLevelMade = levelInFiles(ADDRESS_LEVEL);
    addressLevelMade.catch(() => {});
  } else {
    defaultMap = defaultMapFile();
    defaultMap.catch(() => {});
  }
  say('Loading the map');
  const script = document.createElement('script');
  script.src = 'vantor.js';
  script.onerror = () => vantorPage.failed('The game\'s files (vantor.js) could not be loaded.');
  document.body.appendChild(script);
}
