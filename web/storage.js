// The default map kept in the browser: one IndexedDB database "vantor" with
// one object store "maps", the map file's bytes under the key "default" and
// their SHA-256 (64 hex digits) under "default.sha256", written together in
// one transaction and read together in one.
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
