// The page's sound output: each step's samples from the game go to an
// AudioWorklet over its port, or where AudioWorklet is missing (a page not
// served from https or localhost) to a ScriptProcessorNode holding the same
// queue. The AudioContext is made at the player's first key press or click,
// as browsers start sound only then. M mutes and unmutes.
'use strict';

const vantorSound = (() => {
  const STEP = 1600, LEAD = 2, MOST = 5;
  let context = null, port = null, muted = false;
  const queue = []; // the ScriptProcessorNode's steps
  let at = 0;

  // The ScriptProcessorNode's side: the worklet's queue, on the page's thread.
  function take(samples) {
    if (queue.length === 0)
      for (let k = 0; k < LEAD; ++k)
        queue.push(new Int16Array(STEP));
    queue.push(samples);
    while (queue.length > MOST + 1) {
      queue.shift();
      at = 0;
    }
    told(samples.reduce((s, v) => (s + v) | 0, 0));
  }

  // A step the output took, by the sum of its samples.
  function told(sum) {
    sound.received.push(sum);
    if (sound.received.length > 200000)
      sound.received.splice(0, 100000);
  }

  function play(event) {
    const left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
    for (let f = 0; f < left.length; ++f) {
      const step = queue[0];
      if (!step) {
        left[f] = right[f] = 0;
        continue;
      }
      left[f] = step[at] / 32768;
      right[f] = step[at + 1] / 32768;
      at += 2;
      if (at >= STEP) {
        queue.shift();
        at = 0;
      }
    }
  }

  const sound = {
    kind: 'none',   // worklet, script (ScriptProcessorNode), none (not started, or no audio here)
    received: [],   // the sum of each step the output took, in order (the last 100,000 or more kept)
    sent: 0,        // steps handed to the output
    get state() { return context ? context.state : 'none'; },
    get muted() { return muted; },

    // Makes and starts the AudioContext; called on the player's first key
    // press or click (later calls only resume it).
    async start() {
      if (context) {
        if (context.state === 'suspended')
          context.resume();
        return;
      }
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context)
        return;
      try {
        context = new Context({sampleRate: 48000});
      } catch (e) {
        return;
      }
      context.resume();
      if (context.audioWorklet && window.isSecureContext) {
        try {
          await context.audioWorklet.addModule('sound_worklet.js');
          const node = new AudioWorkletNode(context, 'vantor-sound', {numberOfInputs: 0, outputChannelCount: [2]});
          node.connect(context.destination);
          port = node.port;
          port.onmessage = (event) => told(event.data);
          sound.kind = 'worklet';
          return;
        } catch (e) {
          port = null;
        }
      }
      const node = context.createScriptProcessor(1024, 0, 2);
      node.onaudioprocess = play;
      node.connect(context.destination);
      sound.kind = 'script';
    },

    // One step's samples (an Int16Array view on the game's memory), copied out.
    step(view) {
      if (sound.kind === 'none')
        return;
      const samples = muted ? new Int16Array(STEP) : new Int16Array(view);
      ++sound.sent;
      if (port)
        port.postMessage(samples.buffer, [samples.buffer]);
      else
        take(samples);
    },

    toggleMute() { muted = !muted; },
  };
  return sound;
})();
