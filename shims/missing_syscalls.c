// Emscripten's C library declares these without bodies: a page or node has no mount
// namespaces and no child processes to wait for. The tests and benchmarks that use them get
// "not supported" and skip themselves, as on a machine that forbids them.
#include <errno.h>
#include <sys/types.h>

struct rusage;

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

pid_t wait4(pid_t pid, int* status, int options, struct rusage* usage) {
    (void)pid, (void)status, (void)options, (void)usage;
    errno = ECHILD;
    return -1;
}
