// The map generator off the page's main thread: one message {seed, vantors}
// in; {stage} as each stage begins, then {map, ms} (the whole map file and
// the milliseconds it took) or {error}.
'use strict';

let ready = false;
let asked = null;

function generate({seed, vantors}) {
  const t0 = performance.now();
  const at = Module._generate_map_file(seed, vantors);
  if (!at)
    return; // the reason has been posted
  const map = HEAPU8.slice(at, at + Module._map_file_size()).buffer;
  Module._free_map_file(at);
  postMessage({map, ms: performance.now() - t0}, [map]);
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
