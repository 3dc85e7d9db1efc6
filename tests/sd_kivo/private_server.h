#pragma once
// A speech-dispatcher server of the test's own: its configuration, socket, logs and home in
// one temporary folder, sd_kivo as its one module, its sound on an ALSA device that the
// test's ALSA configuration defines. Nothing of the user's is read or touched.

#include <sys/types.h>

#include <filesystem>
#include <string>

class PrivateServer {
public:
    // alsa_config defines the PCM named alsa_device; module_audio is the module's
    // KivoAudioOutput ("server" or "alsa").
    PrivateServer(const std::string& alsa_config, const std::string& alsa_device,
                  const std::string& module_audio = "server");
    ~PrivateServer();  // ends the server and removes the folder
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Assignments ("NAME=value", quoted for the shell) for the server and its module alone;
    // before start().
    void add_server_environment(const std::string& assignments) {
        server_environment_ += assignments + " ";
    }

    enum class Start { ready, cannot_start, no_module };

    // Starts the server and waits until it answers with the module loaded. cannot_start
    // when the server itself cannot run here, no_module when it runs without sd_kivo;
    // why() says more.
    Start start();
    const std::string& why() const { return why_; }

    // Runs spd-say with arguments (already quoted for the shell) against this server;
    // its exit status, standard output in out.
    int spd_say(const std::string& arguments, std::string* out = nullptr) const;

    const std::filesystem::path& folder() const { return dir_; }

private:
    std::string environment() const;

    std::filesystem::path dir_;
    std::string why_;
    std::string server_environment_;
    pid_t pid_ = -1;
};

// The argument quoted for the shell.
std::string shell_quoted(const std::string& text);
