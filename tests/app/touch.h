// Gives a host file or folder a local modification time, as touch does.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

inline bool Touch(const std::string& host_path, int year, int month, int day, int hour,
                  int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    const timespec times[2] = {{when, 0}, {when, 0}};
    return utimensat(AT_FDCWD, host_path.c_str(), times, 0) == 0;
}
