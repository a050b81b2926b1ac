#pragma once
// VX_LEAK_CHECKED is defined where LeakSanitizer watches the process (AddressSanitizer
// builds, GCC's or clang's), with its interface included: the few scopes that exempt a
// library's own leak (__lsan::ScopedDisabler) use it, and nothing else.

#if defined(__SANITIZE_ADDRESS__)
#define VX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_LEAK_CHECKED 1
#endif
#endif
#ifdef VX_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif
