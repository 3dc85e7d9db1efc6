/*
 * Steers a new thread by processor affinity. The caller's allowed set is read before the thread
 * starts; the caller then narrows the thread to that set without its own processor, and the full
 * set is put back by the thread itself or by the caller before it waits.
 */
#include "frontend/side_thread.h"

#include <pthread.h>
#include <sched.h>

#include <utility>

namespace {

bool allowed_processors(cpu_set_t& set) {
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0;
}

}  // namespace

std::thread start_side_thread(std::function<void()> work) {
    cpu_set_t allowed;
    const bool known = allowed_processors(allowed);
    std::thread thread([allowed, known, work = std::move(work)] {
        if (known) {
            ::pthread_setaffinity_np(::pthread_self(), sizeof allowed, &allowed);
        }
        work();
    });
    const int here = ::sched_getcpu();
    // Another processor must be left over: a caller on 1 with 0 and 1 allowed leaves 0, but with
    // only 1 allowed the set would be empty.
    if (known && here >= 0 && CPU_ISSET(here, &allowed) && CPU_COUNT(&allowed) > 1) {
        cpu_set_t elsewhere = allowed;
        CPU_CLR(here, &elsewhere);
        ::pthread_setaffinity_np(thread.native_handle(), sizeof elsewhere, &elsewhere);
    }
    return thread;
}

void let_side_thread_run_here(std::thread& thread) {
    cpu_set_t allowed;
    if (thread.joinable() && allowed_processors(allowed)) {
        ::pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
    }
}
