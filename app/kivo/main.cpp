#include "platform/application.h"
#include "shell/memory_file.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    start_platform(argc, argv);
    return run_editor(memory_file_path());
}
