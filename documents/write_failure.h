#pragma once
// Why a file could not be written, in the words of the messages: a full disk and a read-only
// folder must not look alike.

// The reason for an errno value, Windows-1251, without a full stop ("няма място на диска").
const char* write_failure_reason(int error);
