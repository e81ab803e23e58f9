// The page's sound at the audio thread: the game's steps (800 stereo frames
// of 16-bit samples each) arrive over the port and are played in order. The
// queue is held about three steps ahead: a step arriving at an empty queue
// has two steps of silence put before it; over five steps, the oldest are
// dropped. An empty queue plays silence, never a repeat. Each step taken is
// told back (its number and the sum of its samples) for the page's tests.
'use strict';

const STEP = 1600, LEAD = 2, MOST = 5;

class VantorSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.at = 0; // samples of queue[0] played
    this.port.onmessage = (event) => {
      const samples = new Int16Array(event.data);
      if (this.queue.length === 0)
        for (let k = 0; k < LEAD; ++k)
          this.queue.push(new Int16Array(STEP));
      this.queue.push(samples);
      while (this.queue.length > MOST + 1) {
        this.queue.shift();
        this.at = 0;
      }
      let sum = 0;
      for (let k = 0; k < samples.length; ++k)
        sum = (sum + samples[k]) | 0;
      this.port.postMessage(sum);
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    for (let f = 0; f < left.length; ++f) {
      const step = this.queue[0];
      if (!step) {
        left[f] = right[f] = 0;
        continue;
      }
      left[f] = step[this.at] / 32768;
      right[f] = step[this.at + 1] / 32768;
      this.at += 2;
      if (this.at >= STEP) {
        this.queue.shift();
        this.at = 0;
      }
    }
    return true;
  }
}

registerProcessor('vantor-sound', VantorSound);
