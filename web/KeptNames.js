/**
 * @fileoverview The names that the page's scripts (page.js, and the tests that drive the page)
 * reach on the runtime's objects, which the closure compiler must leave as they are when it
 * renames everything else in keldo.js. The runtime reads the page's own Module fields by
 * quoted name, and its exports are put on Module by quoted name, so neither is listed here.
 * @externs
 */

/** @type {!Object} */
var KeldoKeptNames;

// The file system: the saves and settings mounted in the browser's storage and synced back
// after each save (page.js wraps rename to see one), the screenshots offered as downloads, the
// later data files written in, and the tests' own files.
KeldoKeptNames.mkdirTree;
KeldoKeptNames.mount;
KeldoKeptNames.filesystems;
KeldoKeptNames.IDBFS;
KeldoKeptNames.syncfs;
KeldoKeptNames.rename;
KeldoKeptNames.readFile;
KeldoKeptNames.writeFile;
KeldoKeptNames.unlink;
KeldoKeptNames.analyzePath;
KeldoKeptNames.exists;
KeldoKeptNames.encoding;

// SDL's audio, started and stopped by the page with the pause and the player's first touch.
KeldoKeptNames.audioContext;
