// IndexedDB refused by the browser at each step of a run: the run finishes and the form is
// offered byte for byte (support/refusals.js).
'use strict';
require('./support/refusals').refusedAtEachStep('IndexedDB');
