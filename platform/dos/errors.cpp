#include "platform/dos/internal.h"

#include <cerrno>

namespace dos {

const char* ErrorText(Error error) {
    switch (error) {
    case kOk: return "No error";
    case kInvalidFunction: return "Invalid function";
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Path not found";
    case kTooManyOpenFiles: return "Too many open files";
    case kAccessDenied: return "Access denied";
    case kInvalidHandle: return "Invalid handle";
    case kInsufficientMemory: return "Insufficient memory";
    case kInvalidEnvironment: return "Invalid environment";
    case kInvalidFormat: return "Invalid format";
    case kInvalidAccess: return "Invalid access code";
    case kInvalidDrive: return "Invalid drive";
    case kCurrentDirectory: return "Attempt to remove current directory";
    case kNotSameDevice: return "Not same device";
    case kNoMoreFiles: return "No more files";
    case kNotReady: return "Drive not ready";
    case kGeneralFailure: return "General failure";
    case kEndOfFile: return "End of file";
    case kDiskFull: return "Disk full";
    case kFileExists: return "File exists";
    case kFailOnCritical: return "Fail on INT 24";
    }
    return "Unknown error";
}

Error FromErrno(int error) {
    switch (error) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case EBUSY:
    case EINVAL:
    case ETXTBSY:
    case EOPNOTSUPP: return kAccessDenied; // no extended attributes here
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case ENOMEM:
    case EAGAIN: return kInsufficientMemory;
    case E2BIG: return kInvalidEnvironment;
    case ENOEXEC: return kInvalidFormat;
    case EXDEV: return kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    default: return kGeneralFailure;
    }
}

} // namespace dos
