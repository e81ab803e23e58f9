// The page installed and offline: its service worker (web/sw.js) registered
// where the browser allows one (https or localhost); vantor.offline tells
// whether it is ready ('ready'), still coming ('registering') or not to be had.
'use strict';

vantor.offline = 'unavailable';
if ('serviceWorker' in navigator && location.protocol !== 'file:' && !new URLSearchParams(location.search).has('floor')) {
  vantor.offline = 'registering';
  navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then(() => {
    vantor.offline = 'ready';
  }, (e) => {
    vantor.offline = 'unavailable: ' + e.message;
  });
}
