// Filling and copying memory, for everything in the program (SDL and the decoders included).
// The C library's own are loops of WebAssembly: a new screen-sized picture was 20 ms of them
// at the start, when the browser still runs its quick first compilation of every function.
// Built for the browser's bulk memory instructions (tolvex/CMakeLists.txt), each is one
// instruction that the browser carries out at the speed of its own.
#include <cstddef>

extern "C" {

void* memset(void* to, int byte, size_t count) {
    __builtin_memset(to, byte, count);
    return to;
}

void* memcpy(void* __restrict to, const void* __restrict from, size_t count) {
    __builtin_memcpy(to, from, count);
    return to;
}

void* memmove(void* to, const void* from, size_t count) {
    __builtin_memmove(to, from, count);
    return to;
}

}  // extern "C"
