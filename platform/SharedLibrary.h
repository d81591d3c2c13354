// Loading a library of our own that stands beside this one: the path comes
// from where this code was loaded from, never from a search path or the
// environment, so no other file of that name can take its place.
#pragma once

#include <string>

// The absolute path of fileName in the folder of the binary that holds this
// code (the shared library, or the program it is linked into); empty when
// that folder cannot be found.
std::string PlatformPathBesideThisBinary(const char* fileName);

// Opens the library at an absolute path with every symbol bound now and
// never unloaded; nullptr when the path is not absolute or it cannot be
// loaded.
void* PlatformOpenLibraryForGood(const std::string& path);

// nullptr when the library has no such symbol.
void* PlatformLibrarySymbol(void* library, const char* name);

// Registers `handler(argument)` to run when the binary that holds this code
// is unloaded, or the program exits while it is loaded; handlers run in the
// reverse order of their registration. Bound to this binary, not to the
// program, so that no handler outlives the code it calls.
void PlatformRunAtUnload(void (*handler)(void*), void* argument);
