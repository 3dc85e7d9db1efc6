/*
 * Runs one thread that serves a single request slot, which a newer request overwrites. The
 * queueing side fills the slot under the mutex and signals wake; the thread empties it, marks
 * itself busy, does the disk work unlocked, then stores the result and signals done. The writer
 * must be started before anyone waits on a queued request, or the wait would not end.
 */
#include "documents/recovery_writer.h"

#include <unistd.h>

#include <cerrno>

namespace {

// The errno of a failed write, else 0.
int carry_out(RecoveryWriter& writer, RecoveryRequest request, const RecoveryRecord& record) {
    if (request == RecoveryRequest::write) {
        // Cleared so that an errno left by an earlier call is not reported; a failure that sets
        // none becomes EIO.
        errno = 0;
        return write_recovery_file(writer.recovery_file, record) ? 0 : (errno != 0 ? errno : EIO);
    }
    if (request == RecoveryRequest::remove) {
        ::unlink(writer.recovery_file.c_str());
    }
    return 0;
}

void run_writer(RecoveryWriter& writer) {
    std::unique_lock lock(writer.mutex);
    for (;;) {
        writer.wake.wait(
            lock, [&] { return writer.request != RecoveryRequest::none || writer.stopping; });
        // With no request the wait ends only for stopping, so a request still queued is carried
        // out before the thread ends.
        if (writer.request == RecoveryRequest::none) {
            return;
        }
        RecoveryRequest request = writer.request;
        RecoveryRecord record = std::move(writer.record);
        writer.request = RecoveryRequest::none;
        writer.busy = true;
        lock.unlock();
        int error = carry_out(writer, request, record);
        // clear keeps the allocated room, which the swap below passes on to spare.
        record.text.clear();
        lock.lock();
        if (request == RecoveryRequest::write) {
            writer.write_error = error;
        }
        std::swap(writer.spare, record.text);  // an older spare is freed below, unlocked
        writer.busy = false;
        writer.writes_done += request == RecoveryRequest::write ? 1 : 0;
        writer.done.notify_all();
        lock.unlock();
        record = RecoveryRecord{};
        lock.lock();
    }
}

void queue(RecoveryWriter& writer, RecoveryRequest request, RecoveryRecord record) {
    {
        std::lock_guard lock(writer.mutex);
        if (writer.request == RecoveryRequest::write && writer.spare.capacity() == 0) {
            std::swap(writer.spare, writer.record.text);  // replaced before it was written
            writer.spare.clear();
        }
        writer.request = request;
        std::swap(writer.record, record);
    }
    writer.wake.notify_one();
    // What was replaced is freed here, with the lock given back.
}

}  // namespace

RecoveryWriter::~RecoveryWriter() {
    stop_recovery_writer(*this);
}

// The thread reads recovery_file without the mutex, so it is set first and must not change while
// the thread runs. A running writer must be stopped before this call: assigning to a joinable
// std::thread ends the program.
void start_recovery_writer(RecoveryWriter& writer, const std::string& recovery_file) {
    writer.recovery_file = recovery_file;
    writer.stopping = false;
    writer.thread = std::thread(run_writer, std::ref(writer));
}

void queue_recovery_write(RecoveryWriter& writer, RecoveryRecord record) {
    queue(writer, RecoveryRequest::write, std::move(record));
}

void queue_recovery_removal(RecoveryWriter& writer) {
    queue(writer, RecoveryRequest::remove, {});
}

std::string take_recovery_buffer(RecoveryWriter& writer) {
    std::lock_guard lock(writer.mutex);
    return std::move(writer.spare);
}

void wait_for_recovery_writer(RecoveryWriter& writer) {
    std::unique_lock lock(writer.mutex);
    // request turns none as soon as the thread takes it, so busy has to cover the write itself.
    writer.done.wait(lock, [&] { return writer.request == RecoveryRequest::none && !writer.busy; });
}

std::optional<int> recovery_write_error(RecoveryWriter& writer) {
    std::lock_guard lock(writer.mutex);
    if (writer.busy || writer.request != RecoveryRequest::none) {
        return std::nullopt;
    }
    return writer.write_error;
}

int recovery_writes_done(RecoveryWriter& writer) {
    std::lock_guard lock(writer.mutex);
    return writer.writes_done;
}

// A second call, such as the destructor's after an explicit stop, finds nothing to join and
// returns.
void stop_recovery_writer(RecoveryWriter& writer) {
    if (!writer.thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(writer.mutex);
        writer.stopping = true;
    }
    writer.wake.notify_one();
    writer.thread.join();
}
