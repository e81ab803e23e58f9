// The page's queue of sound steps, held the same by the AudioWorklet
// (sound_worklet.js, on the audio thread) and by the ScriptProcessorNode that
// plays where AudioWorklet is missing (sound.js, on the page's thread). Each
// step is 800 stereo frames of 16-bit samples, played in order; the queue is
// held about three steps ahead: a step arriving at an empty queue has two
// steps of silence put before it; over five steps, the oldest are dropped.
// An empty queue plays silence, never a repeat.
//
// Loaded as a plain script by the page and as a module by the worklet, whose
// modules share one global scope: it only sets globalThis.vantorSoundQueue.
'use strict';

globalThis.vantorSoundQueue = (() => {
  const STEP = 1600, LEAD = 2, MOST = 5;

  // The sum of a step's samples, wrapping at 32 bits: how the page's tests
  // know which steps the output took.
  function sum(samples) {
    let total = 0;
    for (let k = 0; k < samples.length; ++k)
      total = (total + samples[k]) | 0;
    return total;
  }

  // A new, empty queue.
  function make() {
    const queue = [];
    let at = 0; // samples of queue[0] played

    return {
      // A step's samples (an Int16Array of its own) to the end of the queue.
      take(samples) {
        if (queue.length === 0)
          for (let k = 0; k < LEAD; ++k)
            queue.push(new Int16Array(STEP));
        queue.push(samples);
        while (queue.length > MOST + 1) {
          queue.shift();
          at = 0;
        }
      },

      // The next left.length frames from the queue into left and right.
      play(left, right) {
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
      },
    };
  }

  return {STEP, sum, make};
})();
