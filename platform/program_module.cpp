/*
 * Finds a shared module in the tree of the running program and loads it. The path is derived from
 * the folder of the running executable; the library found there is opened, its build name is
 * compared with the program's, and its entry point is then called for the table. Each failure
 * leaves the table null and puts the reason in error.
 */
#include "platform/program_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "platform/module_build.h"

namespace fs = std::filesystem;

namespace {

fs::path running_program_folder() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so only the returned length bounds the string. A length
    // that fills the buffer may mean a path cut short and counts as a failure.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) {
        return {};
    }
    return fs::path(std::string(path, static_cast<std::size_t>(length))).parent_path();
}

}  // namespace

// The programs lie in bin/ (in the build tree too), sd_kivo once installed in
// lib/speech-dispatcher-modules/; the modules in lib/kivo/ beside them.
std::string program_module_path(const char* file_name) {
    const fs::path folder = running_program_folder();
    if (folder.empty()) {
        return {};
    }
    const char* modules = folder.filename() == KIVO_SPEECHD_FOLDER_NAME
                              ? KIVO_MODULE_DIR_FROM_SPEECHD
                              : KIVO_MODULE_DIR_FROM_PROGRAM;
    return (folder / modules / file_name).lexically_normal();
}

ProgramModule load_program_module(const char* file_name, const char* entry_point) {
    ProgramModule module;
    const std::string path = program_module_path(file_name);
    if (path.empty()) {
        module.error = std::string(file_name) + ": the running program's folder is unknown";
        return module;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        module.error = reason != nullptr ? reason : path + ": cannot be opened";
        return module;
    }
    using BuildName = const char* (*)();
    using EntryPoint = const void* (*)();
    const auto build = reinterpret_cast<BuildName>(::dlsym(handle, "kivo_module_build"));
    const auto entry = reinterpret_cast<EntryPoint>(::dlsym(handle, entry_point));
    // The order matters: a missing kivo_module_build is caught before build() is called, and the
    // build is compared before entry() runs any more of the module's code.
    if (build == nullptr || std::strcmp(build(), KIVO_MODULE_BUILD) != 0 || entry == nullptr) {
        module.error = path + ": of another version than the program's (" KIVO_MODULE_BUILD ")";
        ::dlclose(handle);
        return module;
    }
    module.table = entry();
    return module;
}
