// The default map kept in the browser: one IndexedDB database "vantor" with
// one object store "maps", the map file's bytes under the key "default".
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

  // The bytes stored under key (an ArrayBuffer), or undefined.
  get(db, key) {
    return new Promise((resolve, reject) => {
      const request = db.transaction('maps', 'readonly').objectStore('maps').get(key);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  },

  // Stores bytes under key; resolves once the transaction is complete.
  put(db, key, bytes) {
    return new Promise((resolve, reject) => {
      const tx = db.transaction('maps', 'readwrite');
      tx.objectStore('maps').put(bytes, key);
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('the store was aborted'));
    });
  },
};
