// book: the opening book compiled into the program and the weighted choice of a book move.
#pragma once

// The book's move for the current position as coordinate text (e2e4, a7a8Q), or an empty text when it has
// none. `text` holds at least 8 bytes.
void bookProbe(char* text);
