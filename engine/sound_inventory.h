#pragma once
// A voice may have more sounds than the original tables hold. Its configuration's 39th token
// then names an inventory file whose first record, "sounds 1 N", says how many sounds it has;
// with N above 100 the engine holds up to 1000 sound rows and package entries, a package
// store of a million samples and 3,000 units. The same file's "join" records are the front
// end's, and its record "packed 1 NAME" names the voice's packed sounds file
// (packed_sounds.h). A voice without the token, with "-" there, or whose file asks for no
// more than 100 sounds keeps the original sizes and is read and rendered exactly as before.

#include "engine/speech_engine.h"
#include "engine/token_reader.h"

// Reads the configuration up to its 39th token and its inventory file, sets the sizes in
// force, the inventory path and the packed sounds path, and rewinds the configuration for the
// readers that follow. The inventory's text is left in inventory (empty without one) for the
// joins' reader. Must come before the package is built or read and before the tables are
// loaded. False when the configuration names an inventory file that cannot be opened.
bool read_inventory(SpeechEngine& engine, TokenText& configuration, TokenText& inventory);
