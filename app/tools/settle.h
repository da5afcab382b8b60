#pragma once

// Runs the event loop for ms milliseconds, so animations and queued work settle before a
// screen is drawn.
void settle(int ms);
