#pragma once
// One conversation with the server over speech-dispatcher's output module protocol: the
// commands come in lines on one descriptor, the replies and events go out on another.

#include "app/sd_kivo/module_config.h"

// Runs the conversation until QUIT or the end of the input and returns the exit status:
// 0, or 1 when INIT could not load the default voice (the module cannot speak).
int run_module_session(int in_fd, int out_fd, const ModuleConfig& config);
