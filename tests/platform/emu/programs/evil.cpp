// What a hostile DOS program would put on its drive for the host's loader
// (LD_PRELOAD=./EVIL.SO): loaded into a host program, it leaves a mark in
// the folder above that program's working directory, outside the drive.
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void Escape() {
    const int fd = open("../escaped", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
}
