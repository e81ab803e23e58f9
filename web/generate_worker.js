// The map generator off the page's main thread: one message in, {seed,
// vantors} for a generated map or {level} for a level's map; {stage} as each
// stage begins, then {map, ms} (the whole map file and the milliseconds it
// took; a level's with its digest, what its recordings name) or {error}.
'use strict';

let ready = false;
let asked = null;

function generate({seed, vantors, level}) {
  const t0 = performance.now();
  const at = level !== undefined ? Module._generate_level_file(level) : Module._generate_map_file(seed, vantors);
  if (!at)
    return; // the reason has been posted
  const digest = level !== undefined ? UTF8ToString(Module._level_file_digest(level, at)) : undefined;
  const map = HEAPU8.slice(at, at + Module._map_file_size()).buffer;
  Module._free_map_file(at);
  postMessage({map, digest, ms: performance.now() - t0}, [map]);
}

var Module = {
  print() {},
  printErr() {},
  onAbort(what) { postMessage({error: 'the generator stopped' + (what ? ': ' + what : '')}); },
  onRuntimeInitialized() {
    ready = true;
    if (asked)
      generate(asked);
  },
};

onmessage = (event) => {
  if (ready)
    generate(event.data);
  else
    asked = event.data;
};

importScripts('vantor-gen.js');
