// The game's controls besides the keyboard: buttons of the page's own around
// the picture where touch is the input, and gamepads read once a step with
// the desktop game's mapping. Both press the game's keys through the page's
// own key path (key events on the picture), so each action is the key the
// game already reads for it.
'use strict';

// Each action as the key it presses: KeyboardEvent.key and .code.
const ACTION_KEYS = {
  thrust: ['z', 'KeyZ'], 'turn left': [',', 'Comma'], 'turn right': ['.', 'Period'], fire: ['x', 'KeyX'],
  'new game': ['F2', 'F2'], pause: ['p', 'KeyP'], mute: ['m', 'KeyM'], quit: ['Escape', 'Escape'],
};

// How many of the page's sources (each finger's button, each pad) hold each
// action: its key goes down when the first takes it and up when the last lets go.
const actionHolds = {};

function pressAction(action, down) {
  const [key, code] = ACTION_KEYS[action];
  canvas.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', {key, code, bubbles: true, cancelable: true}));
}

function holdAction(action, on) {
  const before = actionHolds[action] || 0;
  const after = Math.max(0, before + (on ? 1 : -1));
  actionHolds[action] = after;
  if ((before === 0) !== (after === 0))
    pressAction(action, after > 0);
}

// The canvas forgets its held keys when it loses the focus; a source still
// holding an action then presses it again, so a held thrust goes on.
canvas.addEventListener('focus', () => {
  for (const action in actionHolds)
    if (actionHolds[action] > 0)
      pressAction(action, true);
});

// --- Touch -----------------------------------------------------------------

// The buttons, left side (the left thumb) and right side (the right thumb),
// large ones for flying, small ones for the game.
const TOUCH_LAYOUT = {
  left: {small: ['new game'], large: ['turn left', 'turn right']},
  right: {small: ['pause', 'mute'], large: ['fire', 'thrust']},
};
const TOUCH_LABELS = {
  thrust: 'Thrust', 'turn left': '\u25c0', 'turn right': '\u25b6', fire: 'Fire',
  'new game': 'New', pause: 'Pause', mute: 'Mute',
};

const touchSides = {};
const turnHint = document.createElement('div');

// A button pressed by any number of fingers (pointers) at once, held while
// one is on it; it never takes the focus from the picture.
function touchButton(action, size) {
  const button = document.createElement('button');
  button.type = 'button';
  button.tabIndex = -1;
  button.className = 'touch-' + size;
  button.textContent = TOUCH_LABELS[action];
  button.setAttribute('aria-label', action);
  button.dataset.action = action;
  const fingers = new Set();
  const down = (event) => {
    event.preventDefault();
    if (fingers.has(event.pointerId))
      return;
    fingers.add(event.pointerId);
    button.classList.add('held');
    if (fingers.size === 1)
      holdAction(action, true);
  };
  const up = (event) => {
    if (!fingers.delete(event.pointerId))
      return;
    if (fingers.size === 0) {
      button.classList.remove('held');
      holdAction(action, false);
    }
  };
  button.addEventListener('pointerdown', down);
  button.addEventListener('pointerup', up);
  button.addEventListener('pointercancel', up);
  button.addEventListener('lostpointercapture', up);
  for (const type of ['touchstart', 'mousedown', 'contextmenu'])
    button.addEventListener(type, (event) => event.preventDefault(), {passive: false});
  return button;
}

// The two sides of buttons, either side of the picture.
function buildTouchControls() {
  for (const side of ['left', 'right']) {
    const box = document.createElement('div');
    box.className = 'touch-side';
    box.id = 'touch-' + side;
    box.hidden = true;
    for (const size of ['small', 'large']) {
      const row = document.createElement('div');
      row.className = 'touch-row';
      for (const action of TOUCH_LAYOUT[side][size])
        row.appendChild(touchButton(action, size));
      box.appendChild(row);
    }
    touchSides[side] = box;
  }
  const stage = document.getElementById('stage');
  canvas.before(touchSides.left); // the canvas stays where it is, keeping the focus
  canvas.after(touchSides.right);
  turnHint.id = 'turn-hint';
  turnHint.hidden = true;
  turnHint.textContent = 'Turn the phone sideways: the picture and the controls are larger that way.';
  stage.after(turnHint);
}

// Touch is the input: the device's main pointer is coarse, or a finger has
// touched the page.
const coarse = window.matchMedia('(pointer: coarse)');
const upright = window.matchMedia('(orientation: portrait)');
let touchSeen = false;

function showTouchControls() {
  const on = coarse.matches || touchSeen;
  document.body.classList.toggle('touch', on);
  touchSides.left.hidden = touchSides.right.hidden = !on;
  turnHint.hidden = !(on && upright.matches);
  fitCanvas();
}

// What the buttons take from the picture's room: beside it when the screen
// is wider than high, below it when upright.
pictureTaken = () => {
  if (!document.body.classList.contains('touch'))
    return {width: 0, height: 0};
  const hint = turnHint.hidden ? 0 : turnHint.offsetHeight;
  if (upright.matches)
    return {width: 0, height: Math.max(touchSides.left.offsetHeight, touchSides.right.offsetHeight) + hint};
  return {width: touchSides.left.offsetWidth + touchSides.right.offsetWidth + 16, height: hint};
};

buildTouchControls();
coarse.addEventListener('change', showTouchControls);
upright.addEventListener('change', showTouchControls);
document.addEventListener('touchstart', () => {
  if (!touchSeen) {
    touchSeen = true;
    showTouchControls();
  }
}, {passive: true});
showTouchControls();

// --- Gamepads --------------------------------------------------------------

// The standard mapping's buttons: south thrusts, east and west fire, north
// pauses, Start a new game, Back ends the game as Esc does; the d-pad's left
// and right and the left stick leaning past half way turn.
const PAD_BUTTONS = {0: 'thrust', 1: 'fire', 2: 'fire', 3: 'pause', 8: 'quit', 9: 'new game',
                     14: 'turn left', 15: 'turn right'};
const STICK_LEAN = 0.5;

// What each pad (by its index) holds now: a set of actions.
const padHolds = new Map();

function padActions(pad) {
  const held = new Set();
  pad.buttons.forEach((b, i) => {
    if (PAD_BUTTONS[i] && b.pressed)
      held.add(PAD_BUTTONS[i]);
  });
  const lean = pad.axes.length ? pad.axes[0] : 0;
  if (lean <= -STICK_LEAN)
    held.add('turn left');
  if (lean >= STICK_LEAN)
    held.add('turn right');
  return held;
}

// Reads every pad plugged in now (pads come and go at any time) and presses
// or lets go of what changed since the last reading.
function readPads() {
  const pads = navigator.getGamepads ? Array.from(navigator.getGamepads() || []) : [];
  const seen = new Set();
  for (const pad of pads) {
    if (!pad || pad.connected === false)
      continue;
    seen.add(pad.index);
    const now = padActions(pad), before = padHolds.get(pad.index) || new Set();
    for (const action of before)
      if (!now.has(action))
        holdAction(action, false);
    for (const action of now)
      if (!before.has(action))
        holdAction(action, true);
    padHolds.set(pad.index, now);
  }
  for (const [index, before] of padHolds)
    if (!seen.has(index)) { // unplugged: whatever it held is let go
      for (const action of before)
        holdAction(action, false);
      padHolds.delete(index);
    }
}

// Once before every step; between games, when no step runs, once an
// animation frame, so Start and Back still answer.
beforeTickReaders.push(readPads);
(function readPadsBetweenGames() {
  if (vantor.state === 'ended')
    readPads();
  requestAnimationFrame(readPadsBetweenGames);
})();
