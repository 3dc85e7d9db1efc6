#pragma once
// Our own shared modules: the parts of the programs that bring large libraries with them (the
// book readers with libzip, libxml2 and Poppler; the audio encoders with libsndfile and
// libopus; the ALSA player) are loaded when first needed, so that a run that needs none of
// them starts without loading them. A module is looked for in one place only, the lib/kivo
// folder of the running program's installation or build tree (found through /proc/self/exe),
// never through the environment or the current folder: whoever can place a file where
// modules are looked for has it run as code.
//
// A module has one entry point, a C function without arguments that returns its table of
// functions, and says which build made it (platform/module_build.h): a module of another
// build, whose records may be laid out otherwise, is refused instead of called.

#include <string>

struct ProgramModule {
    const void* table = nullptr;  // what the entry point returned; nullptr when it failed
    std::string error;            // why not, one line that names the file
};

// The module file's path: lib/kivo of the running program's tree, then file_name.
std::string program_module_path(const char* file_name);

// The module opened and its entry point called. A module once opened stays for the run.
ProgramModule load_program_module(const char* file_name, const char* entry_point);
