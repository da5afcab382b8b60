#pragma once

// How many times longer real work (TLS handshakes, worker threads, loopback servers) takes in
// this build than in a plain one: the sanitizers slow it several times. Tests stretch their
// own time-outs and waits by it; the product's time-outs stay as they are.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kTestTimeScale = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kTestTimeScale = 5;
#else
inline constexpr int kTestTimeScale = 1;
#endif
#else
inline constexpr int kTestTimeScale = 1;
#endif
