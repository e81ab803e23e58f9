// The default map kept in the browser: one IndexedDB database "vantor" with
// one object store "maps", the map file's bytes under the key "default" and
// their SHA-256 (64 hex digits) under "default.sha256", written together in
// one transaction and read together in one. And the player's best times, in
// localStorage "vantor.best-times" as the game's store file holds them.
'use strict';

const mapStorage = {
  // The open database; rejects when the browser offers no storage (private mode).
  open() {
    return new Promise((resolve, reject) => {
      if (!self.indexedDB) {
        reject(new Error('this browser offers no IndexedDB'));
        return;
      }
      const request = indexedDB.open('vantor', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('maps');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error || new Error('IndexedDB cannot be opened'));
      request.onblocked = () => reject(new Error('IndexedDB is blocked'));
    });
  },

  // {bytes, digest}: what is stored under key and key + ".sha256" (each
  // undefined when absent).
  get(db, key) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction('maps', 'readonly');
      const store = tx.objectStore('maps');
      const bytes = store.get(key), digest = store.get(key + '.sha256');
      tx.oncomplete = () => resolve({bytes: bytes.result, digest: digest.result});
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('the read was aborted'));
    });
  },

  // Stores bytes under key and their digest under key + ".sha256"; resolves
  // once the transaction is complete.
  put(db, key, bytes, digest) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction('maps', 'readwrite');
      const store = tx.objectStore('maps');
      store.put(bytes, key);
      store.put(digest, key + '.sha256');
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('the store was aborted'));
    });
  },
};

// The best times: the text of the game's store (lines "DIGEST STEPS" after a
// comment line, common/best_times.h), kept whole in localStorage. Every tab
// of the page writes it under one lock (navigator.locks, across tabs), from
// a fresh read to the write, so a win never replaces another tab's faster one.
const bestTimes = {
  KEY: 'vantor.best-times',
  HEADER: "# vantor's best times: the map file's digest, the frame steps (60 a second)\n",

  // The stored text, or null for none; throws when the browser keeps nothing
  // for the page (storage blocked).
  stored() { return localStorage.getItem(this.KEY); },

  // Each map's fewest steps in the texts, as the game's store writes them
  // (by digest, a map's line where it has several read as its fastest).
  merged(...texts) {
    const best = new Map();
    for (const text of texts)
      for (const [, digest, steps] of (text || '').matchAll(/^([0-9a-f]{16}) ([1-9][0-9]*)$/gm))
        if (!best.has(digest) || Number(steps) < Number(best.get(digest)))
          best.set(digest, steps);
    return this.HEADER + [...best.keys()].sort().map((d) => d + ' ' + best.get(d) + '\n').join('');
  },

  // Keeps the game's text under the lock: the stored times read again, the
  // faster of each map kept, all written. Resolves to '' once kept, else to
  // why it was not (the storage full or blocked).
  async keep(own) {
    const write = () => {
      localStorage.setItem(this.KEY, this.merged(this.stored(), own));
      return '';
    };
    const why = (e) => e && e.name === 'QuotaExceededError'
      ? "the browser's storage for this page is full"
      : 'the browser keeps nothing for this page (' + ((e && e.message) || e) + ')';
    try {
      return await (navigator.locks ? navigator.locks.request(this.KEY, write) : write());
    } catch (e) {
      return why(e);
    }
  },
};
