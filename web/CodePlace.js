// Where the code that called is: a raise records it, and the game's floating-point fault names
// it (code offsets stand for addresses here). The browsers the page runs in name each
// WebAssembly frame of a stack with its offset in the module ("wasm-function[12]:0x3a4f"),
// which is that place as it is. The runtime's own way would first parse the whole module as
// the page starts, for engines that give only an offset within the function; a frame without
// an offset is recorded as no place (0), as the runtime records one it cannot read.
mergeInto(LibraryManager.library, {
  $convertFrameToPC__docs: '/** @returns {number} */',
  $convertFrameToPC__internal: true,
  $convertFrameToPC: function(frame) {
    var match = /\bwasm-function\[\d+\]:(0x[0-9a-f]+)/.exec(frame);
    return match ? +match[1] : 0;
  },
});
