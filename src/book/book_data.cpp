#include "book/book.h"
const BookTable bookTable = {};
