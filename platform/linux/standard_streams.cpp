#include "platform/linux/standard_streams.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

void openStandardStreams() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor: this one, since those below it are open.
            open("/dev/null", O_RDWR);
        }
    }
}
