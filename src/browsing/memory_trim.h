#pragma once

// Hands the memory that the program has freed but the C library still keeps
// back to the system, on a worker thread. A page put to sleep frees hundreds
// of megabytes in this process (its frames, its buffers) that would otherwise
// stay counted against the browser until reused.
void give_back_freed_memory();
