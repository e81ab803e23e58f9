// The page's sound at the audio thread: the game's steps arrive over the
// port and are played in order from the queue of sound_queue.js, added to
// the worklet before this module. Each step taken is told back (the sum of
// its samples) for the page's tests.
'use strict';

class VantorSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = vantorSoundQueue.make();
    this.port.onmessage = (event) => {
      const samples = new Int16Array(event.data);
      this.queue.take(samples);
      this.port.postMessage(vantorSoundQueue.sum(samples));
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    this.queue.play(left, right);
    return true;
  }
}

registerProcessor('vantor-sound', VantorSound);
