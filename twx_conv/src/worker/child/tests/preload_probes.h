#pragma once

#include <string>

// Asks, from inside a shut-in worker, for what it loaded before it shut itself in: each answers 0
// when the worker has it as the parent does, else an errno: ERANGE when what it has differs,
// ENOENT when a picture format named has no handler. A worker that skipped loading one falls back
// silently to what it can do shut in, which these tell apart.

// The local time zone's offset from UTC now, as glibc keeps it, is `offset` seconds.
int glibcZoneKept(long offset);
// The same, as Qt's system time zone has it.
int qtZoneKept(long offset);
// Qt lists the picture formats `formats` (space-separated, as the parent lists them) and makes a
// reader of each: their plugins were scanned and loaded.
int pictureFormatsKept(const std::string& formats);
// glibc's allocator gives sixteen threads kWorkerArenas arenas, the bound the worker set as it
// started: no fewer, and not the eight a core glibc counts when none is set.
int arenasAtTheWorkersBound();
