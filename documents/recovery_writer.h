#pragma once
// Writes a session's recovery file on a thread of its own, so that writing a large text never
// holds up typing. A request not yet begun is replaced by a newer one: only the latest text
// matters, and a removal cancels a write still waiting.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "documents/recovery_file.h"

enum class RecoveryRequest : std::uint8_t { none, write, remove };

struct RecoveryWriter {
    RecoveryWriter() = default;
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;
    ~RecoveryWriter();  // carries out what is queued, as stop_recovery_writer does

    std::string recovery_file;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    RecoveryRequest request = RecoveryRequest::none;
    RecoveryRecord record;
    std::string spare;  // the room of a text written or replaced, for the next copy to reuse
    bool busy = false;
    bool stopping = false;
    int writes_done = 0;  // recovery files put in place so far
    int write_error = 0;  // errno of the last write; 0 once one has succeeded
    std::thread thread;
};

void start_recovery_writer(RecoveryWriter& writer, const std::string& recovery_file);
void queue_recovery_write(RecoveryWriter& writer, RecoveryRecord record);
// An empty string with the room of a text the writer is done with, so that copying the next
// text into it touches no new memory; a plain empty string when there is none.
std::string take_recovery_buffer(RecoveryWriter& writer);
void queue_recovery_removal(RecoveryWriter& writer);
// Returns once every queued request has been carried out.
void wait_for_recovery_writer(RecoveryWriter& writer);
int recovery_writes_done(RecoveryWriter& writer);
// Why the last write failed (an errno value), 0 when it succeeded; nothing while one waits or
// is under way.
std::optional<int> recovery_write_error(RecoveryWriter& writer);
// Carries out what is queued, then ends the thread.
void stop_recovery_writer(RecoveryWriter& writer);
