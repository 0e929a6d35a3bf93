// Emscripten's C library declares unshare() and mount() but has no bodies for them: a page
// or node has no mount namespaces. The few tests that build a small file system that way get
// "not supported" here and skip themselves, as on a machine that forbids namespaces.
#include <errno.h>

int unshare(int flags) {
    (void)flags;
    errno = ENOSYS;
    return -1;
}

int mount(const char* source, const char* target, const char* type, unsigned long flags, const void* data) {
    (void)source, (void)target, (void)type, (void)flags, (void)data;
    errno = ENOSYS;
    return -1;
}
