// The page's keys: how the browser spells each key the game names (the label
// KeyboardEvent.key gives and the place KeyboardEvent.code gives on a US
// keyboard), and the settings panel that keeps the player's keys file in the
// page's storage (localStorage "vantor.keys"), applied by the game.
'use strict';

const KEY_SPELLINGS = {
  comma: [',', 'Comma'], period: ['.', 'Period'], minus: ['-', 'Minus'], equals: ['=', 'Equal'],
  semicolon: [';', 'Semicolon'], slash: ['/', 'Slash'], grave: ['`', 'Backquote'],
  leftbracket: ['[', 'BracketLeft'], backslash: ['\\', 'Backslash'], rightbracket: [']', 'BracketRight'],
  quote: ["'", 'Quote'], space: [' ', 'Space'], enter: ['Enter', 'Enter'], tab: ['Tab', 'Tab'],
  backspace: ['Backspace', 'Backspace'], esc: ['Escape', 'Escape'], pause: ['Pause', 'Pause'],
  left: ['ArrowLeft', 'ArrowLeft'], up: ['ArrowUp', 'ArrowUp'], right: ['ArrowRight', 'ArrowRight'],
  down: ['ArrowDown', 'ArrowDown'], insert: ['Insert', 'Insert'], delete: ['Delete', 'Delete'],
  home: ['Home', 'Home'], end: ['End', 'End'], pageup: ['PageUp', 'PageUp'], pagedown: ['PageDown', 'PageDown'],
  // Shift, Control and Alt type the same label on either side: by place only.
  lshift: [null, 'ShiftLeft'], rshift: [null, 'ShiftRight'], lctrl: [null, 'ControlLeft'],
  rctrl: [null, 'ControlRight'], lalt: [null, 'AltLeft'], ralt: [null, 'AltRight'],
};

const pageKeys = {
  // [label, place] of the key the game names name: a-z, 0-9, f1-f12, the others above.
  spelling(name) {
    if (/^[a-z]$/.test(name))
      return [name, 'Key' + name.toUpperCase()];
    if (/^[0-9]$/.test(name))
      return [name, 'Digit' + name];
    if (/^f[0-9]+$/.test(name))
      return [name.toUpperCase(), name.toUpperCase()];
    return KEY_SPELLINGS[name] || [null, null];
  },

  // The keys file as stored, or '' when there is none or no storage.
  stored() {
    try {
      return localStorage.getItem('vantor.keys') || '';
    } catch (e) {
      return '';
    }
  },

  // Stores text as the keys file; false when the page has no storage.
  store(text) {
    try {
      localStorage.setItem('vantor.keys', text);
      return true;
    } catch (e) {
      return false;
    }
  },
};
