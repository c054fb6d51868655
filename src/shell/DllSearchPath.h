#pragma once

// The process's search for libraries that are loaded by name.

namespace vanix {

// Takes the current folder (and, where the system allows, PATH) out of the
// search for the rest of the process's life, so that a library dropped beside
// a document the user opened cannot be loaded in its place. Call it first
// thing, before anything loads a library by name. Systems without the calls
// (before XP SP1) are left as they are.
void RemoveCurrentFolderFromDllSearch();

} // namespace vanix
