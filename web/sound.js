// The page's sound output: each step's samples from the game go to an
// AudioWorklet over its port, or where AudioWorklet is missing (a page not
// served from https or localhost) to a ScriptProcessorNode; both hold the
// queue of sound_queue.js. The AudioContext is made at the player's first
// key press or click, as browsers start sound only then. M mutes and
// unmutes.
'use strict';

const vantorSound = (() => {
  let context = null, port = null, muted = false;
  const queue = vantorSoundQueue.make(); // the ScriptProcessorNode's steps

  // A step the output took, by the sum of its samples.
  function told(sum) {
    sound.received.push(sum);
    if (sound.received.length > 200000)
      sound.received.splice(0, 100000);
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
          await context.audioWorklet.addModule('sound_queue.js');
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
      node.onaudioprocess = (event) =>
        queue.play(event.outputBuffer.getChannelData(0), event.outputBuffer.getChannelData(1));
      node.connect(context.destination);
      sound.kind = 'script';
    },

    // One step's samples (an Int16Array view on the game's memory), copied out.
    step(view) {
      if (sound.kind === 'none')
        return;
      const samples = muted ? new Int16Array(vantorSoundQueue.STEP) : new Int16Array(view);
      ++sound.sent;
      if (port) {
        port.postMessage(samples.buffer, [samples.buffer]);
      } else {
        queue.take(samples);
        told(vantorSoundQueue.sum(samples));
      }
    },

    toggleMute() { muted = !muted; },
  };
  return sound;
})();
