#pragma once

// Keeps the script compiler's messages about the generator scripts ("Variable ... is used before
// its declaration", by the hundred for the bundled libraries) out of the output. Every other
// category, the converter's own among them, keeps its rules. Once per process; thread-safe.
void silenceScriptCompilerLog();
