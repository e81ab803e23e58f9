// Runs to share: "Save recording" downloads the key script of the game being
// played (vantor-replay's format, as the desktop game's --record writes it,
// naming the level of a level's game); a recording opened or dropped on the
// page is watched in real time on the default map or on the level it names,
// made for it, the player's keys ignored but Esc and the page's own (pause,
// mute, the controls); and a link whose fragment carries a recording
// (#run=..., compressed) opens the page watching it.
'use strict';

const LINK_KEY = 'run=';
const LINK_CHARS = 32768;            // characters of a link's recording after "#run="
const LINK_SCRIPT_BYTES = 1024 * 1024; // bytes of the key script a link may carry, unpacked

// The game reads the key script text as vantor --play reads a recording:
// {steps, level, digest} (its "# N steps" line, else its last held step; the
// level it names, 0 for none, and that level's digest as it names it) when
// it takes it, {fault} in vantor-replay's words when not (a level that does
// not exist among them). With take, the game presses its keys for the
// watched run from now on. Once the game runs (runtimeReady).
function readRecording(text, take = false) {
  FS.writeFile('/watch.keys', text);
  try {
    const steps = Module._page_watch_read(take ? 1 : 0);
    if (steps < 0)
      return {fault: UTF8ToString(Module._page_watch_fault())};
    return {steps, level: Module._page_watch_level(), digest: UTF8ToString(Module._page_watch_digest())};
  } finally {
    FS.unlink('/watch.keys');
  }
}

// The watched run of a key script of steps steps the game has read, as the
// page's ticks consult it: the script's keys at each step up to its last
// (the game presses them, the player's Esc besides), then the player's again.
// start() hands the script to the game as the run begins.
function watchedRecording(text, steps, source) {
  const last = steps;
  let step = 0; // the steps taken
  const over = () => step >= last;
  return {
    source, last,
    get step() { return step; },
    start() {
      readRecording(text, true);
      text = null;
    },
    // The step whose keys the next tick reads, or 0 for the player's.
    keysStep() { return over() ? 0 : step + 1; },
    stepped() {
      ++step;
      if (step === last || step % 30 === 0)
        sayPlaying();
    },
    words() {
      return over() ? 'The recording ' + source + ' has ended at its last step, ' + last + ': the keys are yours'
                    : 'Watching the recording ' + source + ': step ' + step + ' of ' + last +
                      ' (your keys are ignored but Esc)';
    },
    endWords() {
      return over() ? 'The game has ended; the recording ' + source + ' had ended at its last step, ' + last + '.'
                    : 'The game has ended at step ' + step + ' of the recording ' + source + '.';
    },
  };
}

// A note of the visit's in the status line, beside the state's words.
function noteInStatus(text) {
  statusNote = statusNote ? statusNote + '; ' + text : text;
  say(statusState);
}

// Watches the key script text (named source in the page's words) from a
// fresh game on the default map, or on the level it names, made first
// (chooseLevel); false, tell(why) called, when the game would refuse it: a
// level that does not exist, or whose digest is not the one it names.
async function watchRecording(text, source, tell) {
  await runtimeReady;
  const {steps, fault, level, digest} = readRecording(text);
  const refused = (why) => {
    tell('the recording ' + source + ' cannot be watched: ' + why);
    return false;
  };
  if (fault !== undefined)
    return refused(fault);
  const run = watchedRecording(text, steps, source);
  if (level) {
    let now;
    try {
      now = await levelInFiles(level);
    } catch (e) {
      return refused(e.message);
    }
    if (now !== digest)
      return refused(UTF8ToString(Module._page_watch_digest_fault()));
    await chooseLevel(level, run);
  } else {
    await defaultMapInFiles();
    ask({kind: 4, run});
  }
  focusGame();
  return true;
}

// A file is a recording when its name ends in ".keys" or it begins as the
// game's recordings do; anything else is a map.
async function isRecordingFile(file) {
  if (/\.keys$/i.test(file.name))
    return true;
  try {
    return (await file.slice(0, 9).text()) === '# vantor ';
  } catch (e) {
    return false;
  }
}

// A recording file, refused unread past the key scripts' limit, as
// vantor-replay refuses a larger one.
async function openRecordingFile(file) {
  if (file.size > KEY_SCRIPT_LIMIT) {
    shareSays('The recording ' + file.name + ' cannot be watched: ' + file.name + ' is larger than 64 MiB (' +
              file.size + ' bytes).');
    return;
  }
  let text;
  try {
    text = await file.text();
  } catch (e) {
    shareSays('The recording ' + file.name + ' cannot be read: ' + e.message + '.');
    return;
  }
  shareSays('');
  await watchRecording(text, file.name, (why) => shareSays(why[0].toUpperCase() + why.slice(1) + '.'));
}

openDropped = async (file) => {
  if (await isRecordingFile(file))
    await openRecordingFile(file);
  else
    await playMapFile(file);
};

// --- Links -----------------------------------------------------------------

function base64url(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 32768)
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
  return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text))
    throw new Error('it holds characters a link\'s recording never has');
  const s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(s, (c) => c.charCodeAt(0));
}

// The bytes of a stream, refused past limit bytes.
async function boundedBytes(stream, limit) {
  const reader = stream.getReader(), parts = [];
  let size = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done)
      break;
    size += value.length;
    if (size > limit) {
      reader.cancel();
      throw new Error('it unpacks to more than ' + limit + ' bytes');
    }
    parts.push(value);
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

// The link of this page that opens watching the key script text: "#run=z"
// and the script deflated (raw), or "#run=t" and the script itself where the
// browser cannot compress; each in base64url. Throws when it would be longer
// than a link carries.
async function linkOfRecording(text) {
  const bytes = new TextEncoder().encode(text);
  if (bytes.length > LINK_SCRIPT_BYTES)
    throw new Error('the recording is larger than a link carries (' + LINK_SCRIPT_BYTES + ' bytes)');
  let packed = 't' + base64url(bytes);
  if (self.CompressionStream) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    packed = 'z' + base64url(new Uint8Array(await new Response(stream).arrayBuffer()));
  }
  if (packed.length > LINK_CHARS)
    throw new Error('the recording packs into more than the ' + LINK_CHARS + ' characters a link carries');
  return location.origin + location.pathname + '#' + LINK_KEY + packed;
}

// The key script a link's fragment (after "#run=") carries; throws with the
// reason when it is damaged or too large.
async function recordingOfLink(packed) {
  if (packed.length > LINK_CHARS)
    throw new Error('it is longer than the ' + LINK_CHARS + ' characters a link carries');
  let bytes;
  if (packed[0] === 't') {
    bytes = fromBase64url(packed.slice(1));
    if (bytes.length > LINK_SCRIPT_BYTES)
      throw new Error('it is larger than ' + LINK_SCRIPT_BYTES + ' bytes');
  } else if (packed[0] === 'z') {
    if (!self.DecompressionStream)
      throw new Error('this browser cannot unpack it (no DecompressionStream)');
    const stream = new Blob([fromBase64url(packed.slice(1))]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    try {
      bytes = await boundedBytes(stream, LINK_SCRIPT_BYTES);
    } catch (e) {
      throw new Error(/more than/.test(e.message) ? e.message : 'it does not unpack (' + e.message + ')');
    }
  } else {
    throw new Error('it is not of a kind this page makes');
  }
  try {
    return new TextDecoder('utf-8', {fatal: true}).decode(bytes);
  } catch (e) {
    throw new Error('it is not text');
  }
}

// The page's fragment: a run to watch, or a note why the link cannot be
// watched (the game goes on as a normal one).
async function watchLink() {
  const fragment = location.hash.slice(1);
  if (!fragment.startsWith(LINK_KEY))
    return;
  vantor.linkRefused = null;
  let text;
  try {
    text = await recordingOfLink(fragment.slice(LINK_KEY.length));
  } catch (e) {
    vantor.linkRefused = e.message;
    noteInStatus('the link\'s recording is damaged or too large: ' + e.message + '; a normal game instead');
    return;
  }
  if (!(await watchRecording(text, 'of the link', noteInStatus)))
    vantor.linkRefused = 'the game refuses its key script';
}

// --- The page's controls ---------------------------------------------------

// The sharing controls' last word, beside them.
function shareSays(text) {
  const words = document.getElementById('share-says');
  words.textContent = text;
  words.hidden = !text;
}

function downloadRecording() {
  const text = vantor.recording();
  if (!text) {
    shareSays('No game has been recorded yet.');
    return;
  }
  shareSays('');
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
  a.download = 'vantor-recording.keys';
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

async function shareLink() {
  let link;
  try {
    link = await vantor.shareLink();
  } catch (e) {
    shareSays(e.message[0].toUpperCase() + e.message.slice(1) + '.');
    return;
  }
  const box = document.getElementById('share-link');
  box.value = link;
  box.hidden = false;
  box.select();
  try {
    await navigator.clipboard.writeText(link);
    shareSays('Link copied.');
  } catch (e) {
    shareSays('Copy the link from its box.');
  }
}

(function addShareControls() {
  const panel = document.getElementById('panel');
  const before = document.getElementById('drop-note');
  const button = (id, text, action) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.id = id;
    b.textContent = text;
    b.addEventListener('click', () => {
      action();
      if (id !== 'share')
        focusGame();
    });
    panel.insertBefore(b, before);
    return b;
  };
  const watchFile = document.createElement('input');
  watchFile.type = 'file';
  watchFile.id = 'watch-file';
  watchFile.accept = '.keys,text/plain';
  watchFile.hidden = true;
  watchFile.addEventListener('change', () => {
    if (watchFile.files.length)
      openRecordingFile(watchFile.files[0]);
    watchFile.value = '';
    focusGame();
  });
  watchFile.addEventListener('cancel', focusGame);
  button('save-recording', 'Save recording', downloadRecording);
  button('watch', 'Watch recording', () => watchFile.click());
  button('share', 'Share link', shareLink);
  // The proven run of the level played, watched as a recording (web/page.js
  // shows it while a level with one is played).
  button('watch-run', 'Watch proven run', () => vantor.watchProvenRun(vantor.level)).hidden = true;
  panel.insertBefore(watchFile, before);
  const box = document.createElement('input');
  box.id = 'share-link';
  box.readOnly = true;
  box.hidden = true;
  box.setAttribute('aria-label', 'the link of the recording');
  const words = document.createElement('span');
  words.id = 'share-says';
  words.hidden = true;
  panel.append(box, words);
})();

// The entry for tests: the link that carries the game's recording (or a
// given key script), and the watched run ({source, step, last}, else null).
vantor.shareLink = async (text) => linkOfRecording(text === undefined ? vantor.recording() : text);
vantor.watching = () => watchedRun && {source: watchedRun.source, step: watchedRun.step, last: watchedRun.last};
vantor.linkRefused = null;
// Level n's par (the steps of its proven run), as the game holds it; -1 for none.
vantor.levelPar = async (n) => {
  await runtimeReady;
  return Number.isInteger(n) ? Module._page_level_par(n) : -1;
};
// Level n's proven run, fetched from the site (runs/NN.keys: the game holds
// its par, not its text) and watched, as --play plays it; false, the page
// saying why beside the sharing controls, when there is none, it cannot be
// fetched (offline, a run never watched before is not in the cache) or it
// is refused.
vantor.watchProvenRun = async (n) => {
  if (await vantor.levelPar(n) < 0) {
    shareSays('Level ' + n + ' has no proven run.');
    return false;
  }
  const name = 'runs/' + String(n).padStart(2, '0') + '.keys';
  let run;
  try {
    const response = await fetch(name);
    if (!response.ok)
      throw new Error(name + ' answered ' + response.status);
    run = await response.text();
  } catch (e) {
    shareSays('Level ' + n + '\'s proven run cannot be fetched: ' + e.message + '.');
    return false;
  }
  shareSays('');
  return watchRecording(run, 'of level ' + n + '\'s proven run', (why) => shareSays(why[0].toUpperCase() +
                                                                              why.slice(1) + '.'));
};

if (vantor.state !== 'failed' && vantor.state !== 'floor') {
  watchLink();
  window.addEventListener('hashchange', watchLink);
}
