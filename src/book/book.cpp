// The opening book. Until its positions are compiled in it knows no move, and the engine searches.
#include "book/book.h"

void bookProbe(char* text) { text[0] = '\0'; }
