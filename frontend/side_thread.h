#pragma once
// A thread started to run beside its caller. Some systems (virtual machines that keep the
// processors they use few) first queue a new thread behind the one that made it, so that the
// two take turns until the maker blocks; the work that was to overlap then only adds up. The
// new thread is therefore asked to start on another processor than its caller's; once it runs
// it may run anywhere again (one that began before it was asked keeps to the others until its
// caller waits for it).
//
//     std::thread reader = start_side_thread([&] { ... });
//     ...                                 // the caller's own share
//     let_side_thread_run_here(reader);   // before waiting for it
//     reader.join();

#include <functional>
#include <thread>

// As std::thread(work), which it throws as.
std::thread start_side_thread(std::function<void()> work);

// Lets a side thread that has not begun yet run on the caller's processor too, so that a
// caller about to wait for it does not leave its own processor idle meanwhile.
void let_side_thread_run_here(std::thread& thread);
