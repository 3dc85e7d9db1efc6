#pragma once
// The name that starts every message a program writes to standard error ("kivo: ...",
// "kivo-say: ..."); each program's main sets its own.

inline const char* program_name = "kivo";
